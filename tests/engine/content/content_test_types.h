#pragma once
// Small component types for the content tests: every kind of declared field, a value record, an enumeration,
// an abstract base and an operation for UI actions.

#include <string>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/core/component.h"
#include "engine/core/type_info.h"
#include "engine/render/mesh.h"

namespace astral {

class World;

enum class Side { player, enemy };
ASTRAL_ENUM_NAMES(Side, {"player", 0}, {"enemy", 1});

/// Abstract: content must name one of its kinds.
class Armament : public Component {
    ASTRAL_COMPONENT(Armament, Component)
public:
    float cooldown = 0.5f;

protected:
    Armament() = default;
};

class Gun : public Armament {
    ASTRAL_COMPONENT(Gun, Armament)
public:
    int level = 1;
    Side side = Side::player;
    int shots = 0;  ///< not declared: runtime state

    void fire() { ++shots; }
};

struct SpawnSet {
    ASTRAL_RECORD(SpawnSet)
    Ref<GameObject> enemy;
    int count = 1;
    Limit delay{0, 1};
};

class Craft : public Component {
    ASTRAL_COMPONENT(Craft, Component)
public:
    std::string title;
    bool armed = false;
    Vec2 bounds;
    Vec3 offset;
    Color tint;
    Limit speed;
    Ref<GameObject> engine;
    Ref<Gun> gun;
    Ref<Armament> spare;
    Ref<GameObject> bullet;
    std::vector<SpawnSet> waves;
    std::vector<Ref<Gun>> guns;
    std::vector<float> weights;
    const AudioClip* Clip_Fire = nullptr;
    const Mesh* hull = nullptr;

    void launch() {}
};

/// Registers the engine's and these types, and adds the audio clip "laser".
void prepare_content_world(World& world);

}  // namespace astral
