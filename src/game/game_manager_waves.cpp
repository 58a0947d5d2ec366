// The galaxy and wave schedule: each galaxy opens with its introduction, then releases its waves one after
// the other; after the last galaxy the list starts again with a higher difficulty factor. Any wave may bring
// the bonus shuttle at a random moment within the wave's duration.

#include "combat/damageable.h"
#include "engine/core/text_format.h"
#include "engine/core/world.h"
#include "game/game_manager.h"
#include "game/wave.h"
#include "presentation/audio_manager.h"
#include "presentation/background_scroller.h"

namespace astral {

namespace {
constexpr float MAX_DIFFICULTY_FACTOR = 3.0f;
constexpr float DIFFICULTY_STEP = 0.1f;
}  // namespace

void GameManager::showGalaxyIntro(bool shown) {
    if (::astral::AudioManager* audio = AudioManager.get(); audio && shown) {
        audio->PlaySfx(audio->Clip_GalaxyIntro, false);
        if (!IsGameover) audio->CrossFadeBgm(audio->Clip_BgmGalaxy);
    }
    if (Text* label = UiTextDisplay.get()) {
        if (shown) label->text = "Galaxy " + format_int(_stage);
        label->object().set_active(shown);
    }
    if (BackgroundScroller* background = BgScroller.get()) {
        background->isBoostEnabled = shown;
        if (shown) background->showGalaxy(_stage);
    }
}

Routine GameManager::spawnWaves() {
    if (galaxies.empty()) {
        // Nothing to play: a pass over no galaxies would raise the difficulty without end and never wait.
        world().log().error("There are no galaxies to play.");
        co_return;
    }
    for (;;) {
        for (size_t index = 0; index < galaxies.size(); ++index) {
            const std::vector<Ref<Wave>> waves = galaxies[index].waves;
            showGalaxyIntro(true);
            co_await wait_seconds(stageInterval);
            showGalaxyIntro(false);
            for (const Ref<Wave>& entry : waves) {
                if (!entry) continue;
                const float duration = entry->duration;
                Wave& wave = releaseWave(*entry);
                const bool isBoss = wave.isBoss;
                Ref<GameObject> waveCopy = wave.object();

                float shuttleDelay = 0;
                if (world().random().value() <= probShuttleSpawnPerWave) {
                    shuttleDelay = world().random().range(0.0f, duration);
                    co_await wait_seconds(shuttleDelay);
                    spawnShuttle();
                }
                if (isBoss) {
                    playBossMusic(true);
                    while (waveCopy.get()) co_await next_frame();
                    playBossMusic(false);
                } else {
                    // The next wave comes `duration` after this one's creation, shuttle or not.
                    co_await wait_seconds(duration - shuttleDelay);
                }
            }
            ++_stage;
        }
        if (_difficultyFactor < MAX_DIFFICULTY_FACTOR) _difficultyFactor += DIFFICULTY_STEP;
    }
}

void GameManager::playBossMusic(bool bossIsThere) {
    ::astral::AudioManager* audio = AudioManager.get();
    if (audio && !IsGameover) audio->CrossFadeBgm(bossIsThere ? audio->Clip_BgmBoss : audio->Clip_BgmGalaxy);
}

Wave& GameManager::releaseWave(const Wave& original) {
    const GameObject& waveTemplate = original.object();
    world().log().info(waveTemplate.name());
    GameObject& copy = world().instantiate(waveTemplate, waveTemplate.transform().position(),
                                           waveTemplate.transform().rotation());
    Wave& wave = *copy.get_component<Wave>();
    wave.spawn(_difficultyFactor);
    return wave;
}

void GameManager::spawnShuttle() {
    const GameObject* shuttle = objShuttle.get();
    if (!shuttle) return;
    // One unit beyond the maximum on purpose: the creation line reaches past posXShuttle.max.
    float x = world().random().range(posXShuttle.min, posXShuttle.max + 1);
    GameObject& copy = world().instantiate(*shuttle, {x, 0, posZShuttle}, shuttle->transform().rotation());
    // The shuttle grows with the galaxy number, not with the difficulty factor.
    if (Damageable* damageable = copy.get_component<Damageable>())
        damageable->SetDifficulty(static_cast<float>(_stage));
}

}  // namespace astral
