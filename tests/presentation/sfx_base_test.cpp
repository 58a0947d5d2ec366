/*
 * Checks how objects share a small pool of sound sources: which source a start, loop or destroy
 * clip takes, and which source stops when the object goes. Each test spawns components with chosen
 * clips, steps the world so that they act, then looks at the pool's sources by index. The fixture
 * registers the audio manager with a tagged game manager before a test body spawns anything.
 */
#include "presentation/sfx_base.h"

#include <gtest/gtest.h>

#include "game/game_manager.h"
#include "presentation/audio_pool_fixture.h"
#include "support/test_world.h"

namespace astral {
namespace {

using astral::testing::make_audio_manager;
using astral::testing::make_clip;

// Exposes the loop's source index, which the tests compare with positions in the pool.
class Noisy : public SfxBase {
    ASTRAL_COMPONENT(Noisy, SfxBase)
public:
    int loopIndex() const { return AudioSourceLoopIndex; }
};
ASTRAL_DEFINE_COMPONENT(Noisy);

class SfxBaseTest : public astral::testing::WorldTest {
protected:
    // Three sources are few enough that a test can use up the pool with a couple of loops.
    AudioManager& audio = make_audio_manager(world, 3);
    const AudioClip& hum = make_clip(world, "engine_hum", 1);
    const AudioClip& beep = make_clip(world, "beep", 1);
    const AudioClip& boom = make_clip(world, "boom", 1);

    void SetUp() override {
        WorldTest::SetUp();
        GameObject& manager = world.create_object("GameManager");
        manager.set_tag("GameManager");
        manager.add_component<GameManager>().AudioManager = audio;
    }
    Noisy& spawn(const AudioClip* onStart, const AudioClip* loop, const AudioClip* onDestroy) {
        Noisy& noisy = world.create_object("noisy").add_component<Noisy>();
        noisy.Clip_OnStart = onStart;
        noisy.Clip_Loop = loop;
        noisy.Clip_OnDestroy = onDestroy;
        return noisy;
    }
    const AudioSource& source(int index) const { return *audio.SfxSources[static_cast<size_t>(index)]; }
};

TEST_F(SfxBaseTest, RemovingAnObjectStopsExactlyItsLoop) {
    Noisy& first = spawn(nullptr, &hum, nullptr);
    Noisy& second = spawn(nullptr, &hum, nullptr);
    step();
    ASSERT_EQ(first.loopIndex(), 0);
    ASSERT_EQ(second.loopIndex(), 1);

    // Both objects loop the same clip, so only the index kept by each one tells their sources
    // apart.
    world.destroy(first.object());
    step();
    EXPECT_FALSE(source(0).is_playing());
    EXPECT_TRUE(source(1).is_playing());
}

TEST_F(SfxBaseTest, TheStartSoundTakesTheLastIdleSourceBeforeTheLoop) {
    // These two loops occupy sources 0 and 1 and leave source 2 as the only idle one.
    audio.PlaySfx(&hum, true);
    audio.PlaySfx(&hum, true);
    Noisy& noisy = spawn(&beep, &hum, nullptr);
    step();
    EXPECT_EQ(source(2).clip, &beep);
    EXPECT_EQ(noisy.loopIndex(), -1) << "no idle source left for the loop";

    world.destroy(noisy.object());
    step();
    EXPECT_TRUE(source(0).is_playing() && source(1).is_playing()) << "a loop index of -1 stops nothing";
}

TEST_F(SfxBaseTest, TheDestroySoundOutlivesTheObject) {
    Noisy& noisy = spawn(nullptr, nullptr, &boom);
    step();
    EXPECT_FALSE(source(0).is_playing()) << "no sound before the death";
    noisy.destroy();
    world.destroy(noisy.object());
    // The clip plays on a source of the manager's pool, so it goes on for frames after the
    // object's removal.
    step(10);
    EXPECT_EQ(source(0).clip, &boom);
    EXPECT_TRUE(source(0).is_playing());
}

TEST_F(SfxBaseTest, AnObjectWithoutClipsStopsNothing) {
    // Source 0 now carries a loop that the quiet object did not start, so a wrong stop on its
    // removal would show.
    audio.PlaySfx(&hum, true);
    Noisy& quiet = spawn(nullptr, nullptr, nullptr);
    step();
    world.destroy(quiet.object());
    step();
    EXPECT_TRUE(source(0).is_playing()) << "the unused loop index 0 must not stop source 0";
}

}  // namespace
}  // namespace astral
