/*
 * Checks how effects share a fixed pool of sources and how music, volumes, panning and alternative
 * takes behave. PlaySfx and PlaySfxAt return the index of a pool source, or -1 when the effect
 * stays silent, and that index is what StopAudioSource and PlaceSfx take later. A source is busy
 * until its clip ends or it is stopped, so the tests advance time or stop sources to free them.
 * The pool table and the takes test build their own worlds, and the rest share a fixture with
 * three effect sources.
 */
#include "presentation/audio_manager.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>

#include "engine/render/camera.h"
#include "engine/render/render_world.h"
#include "engine/ui/widgets.h"
#include "presentation/audio_pool_fixture.h"
#include "support/test_world.h"

namespace astral {
namespace {

using astral::testing::make_audio_manager;
using astral::testing::make_clip;

// How each pool source is busy before the request: 'i' idle, 'L' a looped effect, 'n' a non-looped effect.
struct PoolCase {
    const char* name;
    std::string pool;
    bool isLoop;
    int returned;   ///< index PlaySfx gives back
    int startedOn;  ///< source that starts the clip in the first step, or -1
};

// A loop needs an idle source. A one-shot does two separate things: it starts the clip on the
// first idle source, and it layers the clip on the first source that isn't looping, whose index it
// returns. For "nii" these differ: source 1 starts the clip but 0 is returned. For "LnL" nothing
// is idle, so nothing starts, yet the clip is layered on source 1.
const PoolCase kPoolCases[] = {
    {"loop takes the first idle source", "iii", true, 0, 0},
    {"loop skips a looping source", "Lii", true, 1, 1},
    {"loop skips a source busy with a one-shot effect", "nii", true, 1, 1},
    {"one-shot after two loops plays and layers on the third", "LLi", false, 2, 2},
    {"one-shot starts on the first idle and layers on the first non-looping", "nii", false, 0, 1},
    {"every source looping: loop is silent", "LLL", true, -1, -1},
    {"every source looping: one-shot is silent", "LLL", false, -1, -1},
    {"no idle source: loop is silent", "LnL", true, -1, -1},
    {"no idle source: one-shot layers on the non-looping source", "LnL", false, 1, -1},
    {"empty pool: loop", "", true, -1, -1},
    {"empty pool: one-shot", "", false, -1, -1},
};

TEST(AudioManagerPool, ChoosesSourcesForLoopsAndOneShots) {
    for (const PoolCase& c : kPoolCases) {
        SCOPED_TRACE(c.name);
        // A new world for each row, so no busy source or clip carries over from the row before.
        World world{WorldSettings{7, 0.02f}};
        world.log().set_stream(nullptr);
        AudioManager& audio = make_audio_manager(world, static_cast<int>(c.pool.size()));
        const AudioClip& busyLoop = make_clip(world, "engine_hum", 1);
        const AudioClip& busyShort = make_clip(world, "blip", 0.2f);
        const AudioClip& requested = make_clip(world, "explosion", 1);
        world.frame(0.02f);
        for (size_t i = 0; i < c.pool.size(); ++i) {
            // An idle source is left untouched, without a clip. The others play either the looping
            // hum or the 0.2 s blip, which makes them busy in the two ways the table tells apart.
            if (c.pool[i] == 'i') continue;
            AudioSource& source = *audio.SfxSources[i];
            source.clip = c.pool[i] == 'L' ? &busyLoop : &busyShort;
            source.loop = c.pool[i] == 'L';
            source.play();
        }

        EXPECT_EQ(audio.PlaySfx(&requested, c.isLoop), c.returned);

        for (size_t i = 0; i < c.pool.size(); ++i) {
            const AudioSource& source = *audio.SfxSources[i];
            // Looks at the whole pool, because a start on a second source would be a mistake too.
            // Layering does not replace a source's clip, so in "nii" source 0 must still hold the
            // blip.
            if (static_cast<int>(i) == c.startedOn) {
                EXPECT_EQ(source.clip, &requested) << "source " << i;
                EXPECT_EQ(source.loop, c.isLoop);
                EXPECT_TRUE(source.is_playing());
                EXPECT_EQ(source.volume(), audio.SfxVolume);
                // The pitch may vary by 2 percent around 1, so the check takes a range.
                EXPECT_GE(source.pitch(), 0.98f);
                EXPECT_LE(source.pitch(), 1.02f);
            } else {
                EXPECT_NE(source.clip, &requested) << "source " << i << " must not start the clip";
            }
        }
        // The 25 frames last 0.5 s, longer than the 0.2 s blip but shorter than the 1 s explosion.
        if (!c.isLoop && c.returned >= 0) {
            // The busy short clip has ended by now; only the layered one-shot keeps the source playing.
            for (int i = 0; i < 25; ++i) world.frame(0.02f);
            EXPECT_TRUE(audio.SfxSources[static_cast<size_t>(c.returned)]->is_playing())
                << "one-shot layered";
        }
    }
}

class AudioManagerTest : public astral::testing::WorldTest {
protected:
    AudioManager& audio = make_audio_manager(world, 3);
    const AudioClip& loopClip = make_clip(world, "engine_hum", 1);
    const AudioClip& shortClip = make_clip(world, "blip", 0.2f);

    // The index must lie within the pool. A -1 from a silent PlaySfx would turn into a huge
    // unsigned index here.
    bool playing(int index) const { return audio.SfxSources[static_cast<size_t>(index)]->is_playing(); }
};

TEST_F(AudioManagerTest, StopsOnlyTheSourceWithAValidIndex) {
    for (int i = 0; i < 3; ++i) ASSERT_EQ(audio.PlaySfx(&loopClip, true), i);
    // -1 is what PlaySfx returns for a silent effect, so a caller may hand it straight back; it
    // must stop nothing, like an index past the end.
    for (int outside : {-1, 3, 99}) audio.StopAudioSource(outside);
    EXPECT_TRUE(playing(0) && playing(1) && playing(2));

    audio.StopAudioSource(1);
    EXPECT_TRUE(playing(0));
    EXPECT_FALSE(playing(1));
    EXPECT_TRUE(playing(2));
    EXPECT_EQ(audio.PlaySfx(&loopClip, true), 1) << "a stopped source is idle again";
}

TEST_F(AudioManagerTest, ANonLoopedEffectFreesItsSourceWhenTheClipEnds) {
    audio.PlaySfx(&shortClip, false);
    EXPECT_TRUE(playing(0));
    EXPECT_EQ(audio.PlaySfx(&loopClip, true), 1) << "source 0 is still busy";
    // Outlasts the 0.2 s blip. Source 0 is then the first idle one again, so the next loop gets it
    // although source 1 is still playing.
    run_for(0.25f);
    EXPECT_FALSE(playing(0));
    EXPECT_EQ(audio.PlaySfx(&loopClip, true), 0);
}

TEST_F(AudioManagerTest, SlidersShowTheConfiguredVolumesAndChangeThem) {
    auto slider = [&](const char* name) -> Slider& {
        Slider& s = world.create_object(name).add_component<Slider>();
        // Both sliders report to the same handler. Setting the music slider during start-up can
        // therefore run it before the effects slider shows its configured value.
        s.on_value_changed = {UiAction{Ref<Component>(&audio), "OnSliderValueChanged"}};
        return s;
    };
    Slider& music = slider("MusicSlider");
    Slider& effects = slider("EffectsSlider");
    // Assigned before the first step, since that is when the sliders take over the configured
    // volumes.
    audio.SliderMusic = music;
    audio.SliderSfx = effects;
    step();
    EXPECT_FLOAT_EQ(music.value(), 0.6f);
    EXPECT_FLOAT_EQ(effects.value(), 0.8f);
    EXPECT_FLOAT_EQ(audio.BgmVolume, 0.6f);
    EXPECT_FLOAT_EQ(audio.SfxVolume, 0.8f)
        << "setting the music slider must not overwrite the effects volume";

    audio.PlayBgm(audio.Clip_Bgm);
    const int sounding = audio.PlaySfx(&loopClip, true);
    effects.set_value(0.3f);
    EXPECT_FLOAT_EQ(audio.SfxVolume, 0.3f);
    // An effect takes its volume when it starts. The loop already sounding stays at 0.8, and only
    // the one started after the change gets 0.3. The music source, by contrast, follows its slider
    // while playing.
    EXPECT_FLOAT_EQ(audio.SfxSources[static_cast<size_t>(sounding)]->volume(), 0.8f) << "keeps its volume";
    EXPECT_FLOAT_EQ(audio.SfxSources[static_cast<size_t>(audio.PlaySfx(&loopClip, true))]->volume(), 0.3f);

    music.set_value(0.2f);
    EXPECT_FLOAT_EQ(audio.BgmVolume, 0.2f);
    EXPECT_FLOAT_EQ(audio.BgmSource->volume(), 0.2f) << "the music changes at once";
}

TEST_F(AudioManagerTest, PlaysTheMusicLoopedOnTheMusicSource) {
    audio.PlayBgm(audio.Clip_Bgm);
    const AudioSource& bgm = *audio.BgmSource;
    EXPECT_EQ(bgm.clip, audio.Clip_Bgm);
    EXPECT_TRUE(bgm.loop);
    EXPECT_TRUE(bgm.is_playing());
    EXPECT_FLOAT_EQ(bgm.volume(), 0.6f);
    EXPECT_FALSE(playing(0)) << "the music is not on the effect pool";
}

}  // namespace
}  // namespace astral

namespace astral {
namespace {

class AudioManagerPlacementTest : public AudioManagerTest {
protected:
    void SetUp() override {
        // The base set-up runs first, then the step gives the new camera a frame before edge asks
        // the render world for it.
        AudioManagerTest::SetUp();
        // Looking along +Z from the origin: world X maps straight onto the screen's X.
        GameObject& camera = world.create_object("Main Camera");
        camera.set_tag("MainCamera");
        camera.add_component<Camera>();
        audio.SfxPanSpread = 0.6f;
        step();
    }
    // World X of the screen's left border, 10 units in front of the camera, so the value is
    // negative. The tests negate it to get a point on the right.
    float edge() { return world.render().main_camera()->screen_to_world({0, 0, 10}).x; }
};

TEST_F(AudioManagerPlacementTest, EffectsSoundWhereTheyAreOnScreen) {
    struct Case {
        float across;  ///< of the half-width, from the centre
        float pan;
    };
    // The pan is the position across the screen times SfxPanSpread: -0.5 * 0.6 gives -0.3. Beyond
    // the border it stops at the full spread, so 5 half-widths sound like 1.
    const Case cases[] = {{-1, -0.6f}, {-0.5f, -0.3f}, {0, 0}, {1, 0.6f}, {5, 0.6f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.across);
        const int index = audio.PlaySfxAt(&loopClip, true, {-edge() * c.across, 0, 10});
        ASSERT_GE(index, 0);
        EXPECT_NEAR(audio.SfxSources[static_cast<size_t>(index)]->pan(), c.pan, 1e-4f);
        // There are more cases than sources; without this the pool would run out of idle ones and
        // PlaySfxAt would return -1.
        audio.StopAudioSource(index);
    }
    const int looped = audio.PlaySfxAt(&loopClip, true, {0, 0, 10});
    audio.PlaceSfx(looped, {edge(), 0, 10});
    EXPECT_NEAR(audio.SfxSources[static_cast<size_t>(looped)]->pan(), -0.6f, 1e-4f)
        << "a loop follows its owner";
    // The loop above still holds source 0, so the one-shot starts on source 1.
    EXPECT_EQ(audio.PlaySfx(&shortClip, false), 1);
    EXPECT_EQ(audio.SfxSources[1]->pan(), 0) << "PlaySfx is centred";
}

// Takes of a shot are chosen by the audio's own generator: the game's random numbers go on exactly as
// without.
TEST(AudioManagerTakes, VaryTheShotWithoutDrawingFromTheWorldsGenerator) {
    // Plays the same 40 shots in a world with fixed settings, with or without takes, and returns
    // the world generator's next number. Equal results mean that choosing takes drew nothing from
    // that generator. The set collects the address of each clip that was started.
    auto play_shots = [](bool withTakes, std::set<const AudioClip*>& started) {
        World world{WorldSettings{3, 0.02f}};
        world.log().set_stream(nullptr);
        AudioManager& audio = make_audio_manager(world, 1);
        auto shot = std::make_unique<AudioClip>();
        shot->name = "shot";
        shot->sample_rate = 100;
        shot->samples.assign(10, 0.5f);
        if (withTakes) {
            // Three takes and the clip itself make the four different clips expected below. They
            // are added before the clip is moved into the assets, as it can only be read
            // afterwards.
            for (int i = 0; i < 3; ++i) shot->takes.push_back(std::make_shared<AudioClip>(*shot));
        }
        const AudioClip& clip = world.assets().add(std::move(shot));
        world.frame(0.02f);
        for (int i = 0; i < 40; ++i) {
            audio.PlaySfx(&clip, false);
            started.insert(audio.SfxSources[0]->clip);
            // Ten samples at 100 per second last 0.1 s, so after this frame the single source is
            // idle and the next shot starts a clip on it. If it were still busy, the shot would
            // only be layered and the source's clip would not change.
            world.frame(0.12f);  // the shot has ended: the next starts on the same source
        }
        return world.random().value();
    };
    std::set<const AudioClip*> plain, varied;
    EXPECT_EQ(play_shots(true, varied), play_shots(false, plain));
    EXPECT_EQ(plain.size(), 1u);
    EXPECT_EQ(varied.size(), 4u) << "every take is heard";
}

TEST_F(AudioManagerTest, TheMusicCrossFadesToANewTrackOnly) {
    const AudioClip& boss = make_clip(world, "boss_music", 30);
    audio.BgmFadeTime = 1;
    audio.PlayBgm(audio.Clip_Bgm);
    audio.CrossFadeBgm(&boss);
    const AudioSource& bgm = *audio.BgmSource;
    // No step has run since the call, so the music source must hold the new track at once and not
    // only after the 1 s fade.
    EXPECT_EQ(bgm.clip, &boss);
    EXPECT_TRUE(bgm.loop);
    EXPECT_TRUE(bgm.is_playing());
    audio.CrossFadeBgm(nullptr);
    EXPECT_EQ(bgm.clip, &boss) << "no track: the music goes on";
}

}  // namespace
}  // namespace astral
