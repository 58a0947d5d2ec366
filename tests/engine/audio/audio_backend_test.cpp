// The timing contract that every backend keeps, so that the audio manager's pool behaves alike with and without
// sound: a voice is busy for exactly its clip's length (over its pitch) in stepped real time, loops until stopped,
// and a one-shot layers over what the voice plays without cutting it.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/audio/mixing_audio.h"
#include "engine/audio/openal_audio.h"
#include "support/test_world.h"

namespace astral {
namespace {

// One row of the parameter table: how to make an audio system, and the name that system must
// report once it runs.
struct Backend {
    std::string name;
    std::function<std::unique_ptr<AudioSystem>(Log&)> make;
};

// GoogleTest finds this by argument-dependent lookup and prints the name instead of the struct's
// raw bytes.
void PrintTo(const Backend& backend, std::ostream* out) { *out << backend.name; }

const Backend kBackends[] = {
    {"silent", [](Log&) { return make_silent_audio(); }},
    {"mixer", [](Log&) { return std::make_unique<MixingAudio>(); }},
    {"openal", [](Log& log) { return make_openal_loopback_audio(log); }},
};

// A constant level serves as well as a wave here, since these tests look at timing alone. The
// length is rounded, not truncated, to whole samples, so that a float product just below a whole
// number does not lose one.
AudioClip tone_clip(float seconds, std::string name = "tone") {
    AudioClip clip;
    clip.name = std::move(name);
    clip.samples.assign(static_cast<size_t>(std::lround(seconds * clip.sample_rate)), 0.25f);
    return clip;
}

class AudioBackendTest : public testing::WorldTest, public ::testing::WithParamInterface<Backend> {
protected:
    // The backend is swapped in before the source is created, so the source never meets the one
    // the world had before. The name check is fatal: GoogleTest then skips the test body instead
    // of timing the wrong backend.
    void SetUp() override {
        WorldTest::SetUp();
        world.set_audio(GetParam().make(world.log()));
        ASSERT_EQ(world.audio().name(), GetParam().name) << "the backend did not start";
        source = &world.create_object("speaker").add_component<AudioSource>();
        step();
    }

    /// Frames of `dt` after which the source still plays, counting the frame in which it started.
    int busy_frames(float dt, int limit = 1000) {
        // Playing is checked before each step, so a clip that ends inside a frame still counts
        // that frame, and a source that is idle from the start gives 0. `limit` ends the count for
        // a source that would play on forever.
        int frames = 0;
        while (source->is_playing() && frames < limit) {
            ++frames;
            step(1, dt);
        }
        return frames;
    }

    AudioSource* source = nullptr;
};

struct TimingCase {
    float clip_seconds;
    float pitch;
    float dt;
    int busy_frames;
};

TEST_P(AudioBackendTest, AVoiceIsBusyForExactlyItsClipsLengthOverItsPitch) {
    // The expected count is the play time over `dt`, rounded up to whole frames: 0.5 s at pitch 2
    // lasts 0.25 s, which is 12.5 frames of 0.02 s and so 13. A clip of half a frame still fills
    // one, and an empty clip is never busy.
    const TimingCase cases[] = {
        {0.5f, 1, 0.02f, 25},     {0.5f, 2, 0.02f, 13}, {0.5f, 0.5f, 0.02f, 50},
        {0.3f, 1, 1 / 60.0f, 18}, {0.01f, 1, 0.02f, 1}, {0, 1, 0.02f, 0},
    };
    std::vector<AudioClip> clips;  // clips outlive the backend that plays them
    for (const TimingCase& c : cases) clips.push_back(tone_clip(c.clip_seconds));
    for (size_t i = 0; i < std::size(cases); ++i) {
        const TimingCase& c = cases[i];
        SCOPED_TRACE(::testing::Message() << c.clip_seconds << " s at pitch " << c.pitch << ", frames of " << c.dt);
        source->clip = &clips[i];
        source->set_pitch(c.pitch);
        source->play();
        EXPECT_EQ(busy_frames(c.dt), c.busy_frames);
        source->stop();
    }
}

TEST_P(AudioBackendTest, APitchChangeWhilePlayingChangesWhatIsLeft) {
    const AudioClip clip = tone_clip(0.5f);
    source->clip = &clip;
    source->play();
    step(10);  // 0.2 s played, 0.3 s left
    // Half the pitch stretches the 0.3 s left to 0.6 s, or 30 frames of 0.02 s; an end time fixed
    // at play() would give 15.
    source->set_pitch(0.5f);
    EXPECT_EQ(busy_frames(kStep), 30);
}

TEST_P(AudioBackendTest, ALoopPlaysUntilStopped) {
    const AudioClip clip = tone_clip(0.1f);
    source->clip = &clip;
    source->loop = true;
    source->play();
    step(100);
    EXPECT_TRUE(source->is_playing());
    source->stop();
    EXPECT_FALSE(source->is_playing());
    // One more step shows that the backend's update does not revive the stopped loop.
    step();
    EXPECT_FALSE(source->is_playing());
}

TEST_P(AudioBackendTest, AOneShotLayersOverABusySourceWithoutCuttingIt) {
    const AudioClip loop = tone_clip(0.1f, "loop");
    const AudioClip shot = tone_clip(0.2f, "shot");
    source->clip = &loop;
    source->loop = true;
    source->play();
    source->play_one_shot(shot, 0.5f);
    // Twenty frames are 0.4 s, twice the one-shot's length, so by now only the loop can keep the
    // source busy.
    step(20);
    EXPECT_TRUE(source->is_playing()) << "the loop goes on after the one-shot";
    source->stop();
    EXPECT_FALSE(source->is_playing()) << "stop ends the clip and its one-shots";

    // A short clip with a longer one-shot: busy until the one-shot ends, even when the clip restarts meanwhile.
    const AudioClip blip = tone_clip(0.04f, "blip");
    source->clip = &blip;
    source->loop = false;
    source->play();
    source->play_one_shot(shot);
    // Five frames outlast the 0.04 s blip and use up half of the 0.2 s one-shot. The restarted
    // blip needs just two frames, so the five counted below are the rest of the one-shot.
    step(5);
    source->play();
    EXPECT_EQ(busy_frames(kStep), 5);
}

TEST_P(AudioBackendTest, AOneShotOnAnIdleSourceKeepsItBusyForItsLength) {
    const AudioClip shot = tone_clip(0.2f);
    source->play_one_shot(shot);
    EXPECT_EQ(busy_frames(kStep), 10);
}

TEST_P(AudioBackendTest, AOneShotPastTheVoicesLimitCutsTheEarliestStarted) {
    const AudioClip long_shot = tone_clip(1.0f, "long");
    const AudioClip short_shot = tone_clip(0.1f, "short");
    source->play_one_shot(long_shot);
    // A full set of short shots on top of the long one makes one too many. What is left lasts 0.1
    // s, or five frames; with the long shot still there it would be 50.
    for (size_t i = 0; i < kMaxOneShotsPerVoice; ++i) source->play_one_shot(short_shot);
    EXPECT_EQ(busy_frames(kStep), 5) << "the long one-shot was cut";
}

TEST_P(AudioBackendTest, ACrossFadeIsTimedByTheNewClipAndAPanChangesNoTiming) {
    const AudioClip old_clip = tone_clip(0.1f, "old");
    const AudioClip new_clip = tone_clip(0.3f, "new");
    source->clip = &old_clip;
    source->loop = true;
    source->set_pan(-0.5f);
    source->play();
    step(3);
    source->clip = &new_clip;
    source->loop = false;
    // The fade takes the source's clip and loop flag, so both are set before it. The 0.1 s fade
    // runs within the new clip's 0.3 s and adds nothing to it, hence 15 frames; the 0.1 s one-shot
    // ends earlier.
    source->cross_fade(0.1f);
    source->set_pan(0.5f);
    source->play_one_shot(old_clip, 1, 1);
    EXPECT_EQ(busy_frames(kStep), 15) << "0.3 s of the new clip, the old one's loop gone";
}

// The backend's name becomes part of the test's name, so it must be unique and hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Backends, AudioBackendTest, ::testing::ValuesIn(kBackends),
                         [](const ::testing::TestParamInfo<Backend>& info) { return info.param.name; });

TEST(OpenalAudioTest, WithoutADeviceTheGameRunsOnSilentTimingAfterOneInformationLine) {
    Log log;
    log.set_stream(nullptr);
    std::unique_ptr<AudioSystem> audio = make_openal_audio(log, "no such sound device");
    EXPECT_EQ(audio->name(), "silent");
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(log.lines()[0].level, LogLevel::info);
    EXPECT_EQ(log.lines()[0].text, "No sound device; the game runs without sound");
}

}  // namespace
}  // namespace astral
