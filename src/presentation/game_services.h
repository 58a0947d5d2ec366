#pragma once
// What the game's lower layers (presentation, combat, player, bosses) ask of the game as a whole: score, loot
// drops, the end of a game, the input mode, the camera shake, the audio manager, a boss's status panel and
// the slow motion of its death. GameManager implements it on the object tagged "GameManager"; the layers
// below the game reach it through these lookups and never include the game manager.

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/core/routine.h"
#include "engine/core/type_info.h"
#include "engine/math/vec.h"

namespace astral {

class World;
class AudioManager;
class CameraShaker;

class GameServices : public Component {
    ASTRAL_COMPONENT(GameServices, Component)
public:
    virtual void addScore(int num) = 0;
    virtual void DoGameover() = 0;
    virtual void dropExperience(Vec3 center, float radius, int exp) = 0;
    virtual void dropHealing(Vec3 center, float radius) = 0;
    virtual void dropRandomSupply(Vec3 center, float radius) = 0;
    /// The game is over: the waves go on behind the end screens until the next game.
    virtual bool isGameover() const = 0;
    /// Touch mode: the ship follows the finger and fires by itself.
    virtual bool IsMobile() const = 0;
    virtual Ref<CameraShaker> cameraShaker() const = 0;
    virtual Ref<AudioManager> audioManager() const = 0;
    /// The panel that shows the current boss's name and health.
    virtual Ref<GameObject> bossStatusPanel() const = 0;
    /// Runs the whole game at `speed` for `duration` seconds of game time, then at normal speed again.
    virtual Routine SlowMotion(float speed, float duration) = 0;

protected:
    GameServices() = default;
};

/// The game services on the object tagged "GameManager", or nullptr.
GameServices* find_game_services(World& world);
/// As find_game_services; their absence is logged as an error.
GameServices* require_game_services(World& world);
/// The game's audio manager, or an empty reference when the game or its audio manager is missing.
Ref<AudioManager> find_audio_manager(World& world);

}  // namespace astral
