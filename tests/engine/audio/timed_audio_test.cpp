/*
 * Checks that the wrapper from with_world_timing decides from the times given to update whether a
 * voice is busy, while it passes the calls on to the device. StuckDevice answers true to every
 * is_playing, so a false seen by the test must come from the wrapper. The device also writes its
 * calls to a log that the test owns, and the log is compared at the end.
 */
#include "engine/audio/timed_audio.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/audio/audio_clip.h"

namespace astral {
namespace {

/// A device that never finishes anything (as a real one lagging behind a fast-stepped game) and notes each
/// call with its own voice id.
class StuckDevice final : public AudioSystem {
public:
    // A reference, because the wrapper takes ownership of the device and the test still has to
    // read the log; the log must outlive the device.
    std::vector<std::string>& calls;
    explicit StuckDevice(std::vector<std::string>& log) : calls(log) {}

    std::string name() const override { return "stuck"; }
    VoiceId create_voice() override { return next_++; }
    void destroy_voice(VoiceId v) override { note("destroy", v); }
    void play(VoiceId v, const AudioClip&, bool, float, float) override { note("play", v); }
    void play_one_shot(VoiceId v, const AudioClip&, float, float, float) override { note("one-shot", v); }
    void stop(VoiceId v) override { note("stop", v); }
    bool is_playing(VoiceId) const override { return true; }
    void set_volume(VoiceId v, float) override { note("volume", v); }
    void set_pitch(VoiceId v, float) override { note("pitch", v); }
    void update(double) override {}

private:
    void note(const char* what, VoiceId v) { calls.push_back(std::string(what) + " " + std::to_string(v)); }
    VoiceId next_ = 100;
};

AudioClip half_second() {
    AudioClip clip;
    // 22050 samples last 0.5 s at 44100 per second.
    clip.samples.assign(22050, 0.25f);
    return clip;
}

TEST(TimedAudioTest, AVoiceIsBusyForItsClipsLengthOfWorldTimeWhateverTheDeviceSays) {
    std::vector<std::string> calls;
    std::unique_ptr<AudioSystem> audio = with_world_timing(std::make_unique<StuckDevice>(calls));
    const AudioClip clip = half_second();
    VoiceId music = audio->create_voice();
    VoiceId effect = audio->create_voice();
    audio->update(0);
    audio->play(music, clip, true, 1, 1);
    audio->play(effect, clip, false, 1, 2);
    audio->play_one_shot(music, clip, 1, 1, 0);

    audio->update(0.24);
    EXPECT_TRUE(audio->is_playing(effect)) << "0.5 s at pitch 2 lasts 0.25 s";
    audio->update(0.26);
    EXPECT_FALSE(audio->is_playing(effect));
    audio->update(10);
    EXPECT_TRUE(audio->is_playing(music)) << "a loop plays until stopped";
    audio->set_volume(music, 0.5f);
    audio->set_pitch(music, 1.5f);
    audio->stop(music);
    EXPECT_FALSE(audio->is_playing(music));
    audio->destroy_voice(music);
    EXPECT_FALSE(audio->is_playing(music)) << "a destroyed voice";

    EXPECT_EQ(audio->name(), "stuck");
    // No "stop 101" is listed: the effect ran out by time alone, and the device was not told.
    // StuckDevice does not note update either.
    EXPECT_EQ(calls, (std::vector<std::string>{"play 100", "play 101", "one-shot 100", "volume 100",
                                               "pitch 100", "stop 100", "destroy 100"}))
        << "the device hears every call, with its own voice ids";
}

}  // namespace
}  // namespace astral
