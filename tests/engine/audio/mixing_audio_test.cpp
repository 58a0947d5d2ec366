/*
 * Checks the software mixer by the samples it produces, with no device involved. update() takes an
 * absolute time and the mix grows up to it, so a test starts its voices, moves the clock on and
 * reads the level at a computed index. A mono mix has one value a frame, a stereo mix two, left
 * first. The last fixture drives the mixer through a world and reads the sound back from a WAV
 * file.
 */
#include "engine/audio/mixing_audio.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <utility>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/audio/synth.h"
#include "engine/audio/wav_file.h"
#include "support/test_world.h"

namespace astral {
namespace {

// The largest 16-bit sample; dividing by it brings the mix back to the clips' own scale, where 1
// is full.
constexpr float kFullScale = 32767;

AudioClip clip_of(std::vector<float> samples) {
    AudioClip clip;
    clip.samples = std::move(samples);
    return clip;
}

// at() throws on an index past the end, so a mix that came out too short fails the test.
float level(const MixingAudio& mixer, size_t at) { return mixer.samples().at(at) / kFullScale; }

std::filesystem::path output_file(const std::string& name) {
    std::filesystem::path dir = std::filesystem::path(ASTRAL_BINARY_DIR) / "test_output";
    std::filesystem::create_directories(dir);
    return dir / name;
}

TEST(MixingAudioTest, SumsVoicesAtTheirVolumesAndClipsToFullScale) {
    MixingAudio mixer;
    const AudioClip half = clip_of(std::vector<float>(441, 0.5f));  // 10 ms
    const VoiceId a = mixer.create_voice();
    const VoiceId b = mixer.create_voice();
    mixer.play(a, half, false, 0.5f, 1);
    mixer.play(b, half, false, 1, 1);
    // The mix runs to 882 samples, twice the clips' 441, so its second half must be silence. While
    // both sound, the level is 0.5 * 0.5 + 0.5 * 1 = 0.75.
    mixer.update(0.02);
    ASSERT_EQ(mixer.samples().size(), 882u);
    EXPECT_NEAR(level(mixer, 0), 0.75f, 1e-4);
    EXPECT_NEAR(level(mixer, 440), 0.75f, 1e-4);
    EXPECT_EQ(mixer.samples()[441], 0) << "the clip ends after its last sample";

    // This play starts at sample 882, where the mix had got to. Volume 4 takes 0.5 to 2.0, twice
    // full scale.
    mixer.play(a, half, false, 4, 1);
    mixer.update(0.03);
    EXPECT_EQ(mixer.samples()[882], 32767) << "the sum is clipped, not wrapped";
}

TEST(MixingAudioTest, PitchResamplesBetweenTheClipsSamples) {
    MixingAudio mixer;
    const AudioClip ramp = clip_of({0.0f, 0.2f, 0.4f, 0.6f});
    const VoiceId voice = mixer.create_voice();
    // At half pitch the read position moves half a sample a frame, so every second output lies
    // midway between two samples, such as 0.1 between 0 and 0.2. Position 3.5 lies between the
    // last sample and silence: half of 0.6 is 0.3.
    mixer.play(voice, ramp, false, 1, 0.5f);
    mixer.update(10.0 / 44100);
    const float expected[] = {0.0f, 0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f, 0.3f, 0.0f, 0.0f};
    for (size_t i = 0; i < std::size(expected); ++i) EXPECT_NEAR(level(mixer, i), expected[i], 1e-4) << i;
}

TEST(MixingAudioTest, AOneShotKeepsItsVolumeWhenTheVoiceChangesItsOwn) {
    MixingAudio mixer;
    const AudioClip one = clip_of(std::vector<float>(4410, 1.0f));
    const VoiceId voice = mixer.create_voice();
    mixer.play(voice, one, true, 0.2f, 1);
    mixer.play_one_shot(voice, one, 0.4f, 1, 0);
    // The loop drops from 0.2 to 0.1 and the one-shot stays at 0.4, which makes 0.5.
    mixer.set_volume(voice, 0.1f);
    mixer.update(0.01);
    EXPECT_NEAR(level(mixer, 100), 0.5f, 1e-4);
}

/// Left and right levels of stereo frame `frame`.
std::pair<float, float> stereo_level(const MixingAudio& mixer, size_t frame) {
    return {level(mixer, 2 * frame), level(mixer, 2 * frame + 1)};
}

TEST(MixingAudioTest, InStereoAVoiceAndEachOneShotSoundAtTheirOwnPlace) {
    MixingAudio mixer(MixSettings{.channels = 2, .limiter = {}});
    const AudioClip half = clip_of(std::vector<float>(441, 0.5f));
    const VoiceId voice = mixer.create_voice();
    mixer.play(voice, half, false, 1, 1);
    mixer.update(0.005);
    EXPECT_NEAR(stereo_level(mixer, 10).first, 0.5f, 1e-3f) << "centred: the mono level in both speakers";
    EXPECT_NEAR(stereo_level(mixer, 10).second, 0.5f, 1e-3f);

    mixer.set_pan(voice, -1);
    mixer.play_one_shot(voice, half, 0.25f, 1, 1);
    mixer.update(0.008);
    // A full pan gives one speaker the mono level times the square root of two, which keeps the
    // power of the centred sound: 0.5² + 0.5² = 0.707². Frame 300 lies after the pan, made near
    // frame 220, and before the clip's end at 441.
    const auto [left, right] = stereo_level(mixer, 300);
    EXPECT_NEAR(left, 0.5f * std::sqrt(2.0f), 1e-3f) << "the clip moved fully left";
    EXPECT_NEAR(right, 0.125f * std::sqrt(2.0f), 1e-3f) << "the one-shot, fully right";
}

TEST(MixingAudioTest, ACrossFadeHandsOverFromTheOldClipToTheNewInEqualPower) {
    MixingAudio mixer;
    const AudioClip old_track = clip_of(std::vector<float>(4410, 0.4f));
    const AudioClip new_track = clip_of(std::vector<float>(4410, 0.2f));
    const VoiceId voice = mixer.create_voice();
    mixer.play(voice, old_track, true, 1, 1);
    mixer.update(0.1);
    mixer.cross_fade(voice, new_track, true, 1, 1, 0.2f);
    // Many short updates carry the fade, so it must run on evenly from one call to the next.
    // Together they cover 0.5 s, well past the 0.2 s fade.
    for (int frame = 0; frame < 30; ++frame) mixer.update(0.1 + (frame + 1) / 60.0);
    // The fade begins at 0.1 s, sample 4410, and lasts 8820 samples. Midway both gains are about
    // 0.707, as their squares add up to 1, giving 0.6 * 0.707 = 0.424; a linear fade would give
    // 0.3.
    const size_t start = 4410;
    const float half_way = std::sqrt(0.5f);
    EXPECT_NEAR(level(mixer, start), 0.4f, 1e-3f);
    EXPECT_NEAR(level(mixer, start + 4410), (0.4f + 0.2f) * half_way, 1e-2f);
    EXPECT_NEAR(level(mixer, start + 8820 + 10), 0.2f, 1e-3f) << "only the new clip after the fade";
    EXPECT_TRUE(mixer.is_playing(voice));
}

TEST(MixingAudioTest, TheLimiterKeepsALoudSumUnderFullScale) {
    MixingAudio mixer(MixSettings{.limiter = LimiterSettings{}});
    const AudioClip loud = clip_of(std::vector<float>(44100, 0.9f));
    const VoiceId a = mixer.create_voice();
    const VoiceId b = mixer.create_voice();
    // Each voice reaches 0.9 * 4 = 3.6, so the sum is 7.2 and the limiter must bring it down to
    // about an eighth.
    mixer.play(a, loud, false, 4, 1);
    mixer.play(b, loud, false, 4, 1);
    mixer.update(1.0);
    const float peak = peak_level(mixer.samples());
    EXPECT_LT(peak, 0.9f);
    EXPECT_GT(level(mixer, 22050), 0.88f) << "as loud as the ceiling allows";
}

using MixingRunTest = testing::WorldTest;

TEST_F(MixingRunTest, AScriptedRunWritesAWavWithTheSoundInIt) {
    auto owned = std::make_unique<MixingAudio>();
    // The reference is taken before the move, since `owned` is empty afterwards; it is valid for
    // as long as the world keeps this backend.
    MixingAudio& mixer = *owned;
    world.set_audio(std::move(owned));

    synth::SoundDef blip;
    synth::ToneLayer& square = blip.layers.emplace_back();
    square.wave = synth::Waveform::square;
    square.freq_start = 440;
    square.envelope = {0.01f, 0.2f, 0.1f};
    AudioClip clip = clip_of(synth::render_sound(blip, synth::kSampleRate));
    AudioSource& source = world.create_object("speaker").add_component<AudioSource>();
    source.clip = &clip;
    // Thirty idle frames put 0.5 s of silence, 22050 samples, before the sound, because the mixer
    // goes on writing while nothing plays.
    step(30, 1.0f / 60);
    source.play();
    step(30, 1.0f / 60);
    const std::filesystem::path file = output_file("scripted_run.wav");
    ASSERT_TRUE(mixer.write_wav(file, world.log()));

    std::string error;
    std::optional<WavData> wav = read_wav(file, error);
    ASSERT_TRUE(wav) << error;
    EXPECT_EQ(wav->sample_rate, 44100);
    EXPECT_EQ(wav->channels, 1);
    ASSERT_EQ(wav->samples.size(), 44100u) << "one second of real time";
    const std::vector<int16_t> before(wav->samples.begin(), wav->samples.begin() + 22050);
    const std::vector<int16_t> after(wav->samples.begin() + 22050, wav->samples.end());
    EXPECT_EQ(peak_level(before), 0.0f) << "nothing plays before frame 30";
    EXPECT_GT(peak_level(after), 0.1f);
}

// output_file() creates only its own folder, so the one in this path is missing. The failure must
// reach both the caller and the log.
TEST(MixingAudioTest, AWavThatCannotBeWrittenIsAnError) {
    Log log;
    log.set_stream(nullptr);
    MixingAudio mixer;
    EXPECT_FALSE(mixer.write_wav(output_file("no such folder") / "mix.wav", log));
    ASSERT_EQ(log.count(LogLevel::error), 1u);
    EXPECT_NE(log.lines()[0].text.find("Can't write the audio mix to"), std::string::npos);
}

}  // namespace
}  // namespace astral
