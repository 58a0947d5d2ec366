#pragma once
// The component that runs the game as a whole, on the scene object tagged "GameManager": screens, pause, score,
// the galaxy and wave schedule, loot drops and the end of a game. Its operations are spread over one source file
// per concern: game_manager.cpp (screens, score, pause), game_manager_waves.cpp (the schedule),
// game_manager_loot.cpp (drops), game_manager_gameover.cpp (game over, name entry, highscores, extra life).

#include <string>
#include <vector>

#include "engine/core/ref.h"
#include "engine/core/routine.h"
#include "engine/core/type_info.h"
#include "engine/math/vec.h"
#include "engine/ui/widgets.h"
#include "game/stage.h"
#include "presentation/game_services.h"

namespace astral {

class World;
class GameManager;
class ExpCrystal;
class HealCrystal;
class BackgroundScroller;
class UiScoreResizer;
class CameraShaker;
class HerokuDatabase;
class AudioManager;
class AdDisplayer;
class Wave;

/// Shows or hides a panel that the scene may have left unset.
void set_shown(const Ref<GameObject>& panel, bool shown);
/// The panel is set and on screen.
bool isShown(const Ref<GameObject>& panel);

/// The GameManager on the object tagged "GameManager", or nullptr.
GameManager* find_game_manager(World& world);
/// As find_game_manager; its absence is logged as an error.
GameManager* require_game_manager(World& world);

class GameManager : public GameServices {
    ASTRAL_COMPONENT(GameManager, GameServices)
public:
    ~GameManager() override;

    // ---- set in the scene ----
    Ref<GameObject> player;
    float stageInterval = 0;
    std::vector<Stage> galaxies;
    Ref<GameObject> objShuttle;
    float probShuttleSpawnPerWave = 0;
    float posZShuttle = 0;
    Limit posXShuttle;
    std::vector<Ref<ExpCrystal>> expCrystals;
    std::vector<Ref<HealCrystal>> healCrystals;
    std::vector<Ref<GameObject>> objSupplies;
    Ref<Text> guiTextScore;
    Ref<BackgroundScroller> BgScroller;
    Ref<GameObject> UiMenu;
    Ref<GameObject> UiHowToPlay;
    Ref<GameObject> UiOption;
    Ref<GameObject> UiHud;
    Ref<GameObject> UiGameover;
    Ref<GameObject> UiHighscoreFromMenu;
    Ref<GameObject> UiHighscoreFromGameover;
    Ref<GameObject> UiSubmitHighscore;
    Ref<InputField> UiInputName;
    Ref<Text> UiTextDisplay;
    Ref<GameObject> UiBossStatus;
    Ref<GameObject> UiPause;
    Ref<GameObject> UiTutorialButton;
    Ref<GameObject> UiVirtualController;
    Ref<GameObject> UiMenuQuitButton;
    Ref<GameObject> UiPauseResumeButton;
    Ref<GameObject> UiPauseQuitButton;
    Ref<GameObject> UiGameoverQuitButton;
    Ref<GameObject> UiExtraLife;
    Ref<GameObject> UiQuitConfirm;    ///< "quit this game?" over the pause panel (optional)
    Ref<GameObject> UiSendingNotice;  ///< shown while the result or the name is on its way (optional)
    Ref<::astral::UiScoreResizer> UiScoreResizer;
    Ref<CameraShaker> Camera;
    Ref<HerokuDatabase> Database;
    Ref<::astral::AudioManager> AudioManager;
    Ref<::astral::AdDisplayer> AdDisplayer;

    /// The instance recorded at start.
    static GameManager* Instance() { return _instance; }
    /// Touch mode: true from start on.
    bool IsMobile() const override { return _isMobile; }

    // ---- for other components ----
    void addScore(int num) override;
    void DoGameover() override;
    void dropExperience(Vec3 center, float radius, int exp) override;
    void dropHealing(Vec3 center, float radius) override;
    void dropRandomSupply(Vec3 center, float radius) override;
    Ref<CameraShaker> cameraShaker() const override { return Camera; }
    Ref<::astral::AudioManager> audioManager() const override { return AudioManager; }
    Ref<GameObject> bossStatusPanel() const override { return UiBossStatus; }
    /// Runs the whole game at `speed` for `duration` seconds of game time, then at normal speed again. Started
    /// here by a dying boss, so that it outlives the boss's object.
    Routine SlowMotion(float speed, float duration) override;

    // ---- for the user interface ----
    void restart();
    void showMainMenu();
    void showHowToPlay();
    void showOptions();
    void TogglePause();
    void PlaySfxButtonClick();
    void QuitGame();
    /// The pause panel's QUIT: asks first, since a game is under way.
    void AskQuitGame();
    void CancelQuitGame();
    void showHighscoreFromMainmenu();
    void showHighscoreFromGameover();
    void showSubmitHighscore();
    void showGameover();
    void SubmitHighscore();
    void PromptForExtraLife();
    void ShowAds();

    // ---- read by tests and the summary ----
    int score() const { return _score; }
    float difficultyFactor() const { return _difficultyFactor; }
    int stage() const { return _stage; }
    bool isGameover() const override { return IsGameover; }
    bool enabledPause() const { return EnabledPause; }
    bool enabledEnterRestart() const { return _enabledEnterRestart; }
    GameObject* currentPlayer() const { return _player.get(); }
    /// Test hook: the difficulty factor as the wave schedule would have raised it.
    void setDifficultyFactorForTest(float factor) { _difficultyFactor = factor; }

protected:
    void start() override;
    void update() override;

private:
    void updateScoreUI(int newScore);
    /// Escape (or the pad's B) on a screen with a way back: how to play, options, the highscore screens.
    bool goBack();
    /// The window lost the focus or the app went to the background: a game in play pauses and stays paused.
    void pauseWhenAway();
    /// The pause or extra-life panel comes over everything drawn before it (score popups among them).
    static void bringToFront(const Ref<GameObject>& panel);
    void clearLeftovers();
    Routine spawnWaves();
    /// The galaxy's introduction (jingle, number in UiTextDisplay, background boost), or its end.
    void showGalaxyIntro(bool shown);
    /// The boss's music while a boss is there, the galaxy's after it; the menu's stays once the game is over.
    void playBossMusic(bool bossIsThere);
    /// A copy of the wave template, named in the log, spawning its content at the current difficulty factor.
    Wave& releaseWave(const Wave& original);
    /// The bonus shuttle at a random X on its line, scaled by the galaxy number.
    void spawnShuttle();
    int getIndexOfNonUniformRandom(const std::vector<int>& weights);
    Routine gameover();
    /// While a request sent at `sentAt` is unanswered: the sending notice shows once the answer is slow.
    void noteSlowAnswer(double sentAt);
    Routine DoSubmitScore();
    void onRewarded();
    /// Hides `from`, shows `screen`, fetches the table and fills the screen's Highscore rows with it.
    void showHighscore(const Ref<GameObject>& from, const Ref<GameObject>& screen);
    /// A typed name as it is sent: white-space runs become one blank, leading white space and hyphens go.
    static std::string cleanName(const std::string& typed);

    static inline GameManager* _instance = nullptr;
    bool _isMobile = false;
    Ref<GameObject> _player;
    RoutineHandle RoutineWaveSpawn;
    bool IsGameover = false;
    int _score = 0;
    float _difficultyFactor = 1.0f;
    int _stage = 1;
    bool _enabledEnterRestart = false;
    bool EnabledPause = false;
};

}  // namespace astral
