/*
 * Renders one-layer sounds and measures the returned samples, so the synthesizer is judged by its
 * output and not by its internals. one_layer builds a sound whose fields a test may change before
 * render_sound turns it into samples at kRate. Pitch is then measured with zero_crossings and
 * level with loudness. Note names are checked on their own, without rendering.
 */
#include "engine/audio/synth.h"

#include <gtest/gtest.h>

#include <cmath>

namespace astral::synth {
namespace {

constexpr int kRate = kSampleRate;

SoundDef one_layer(Waveform wave, float start_hz, float end_hz, float duration) {
    SoundDef sound;
    ToneLayer& layer = sound.layers.emplace_back();
    layer.wave = wave;
    layer.freq_start = start_hz;
    layer.freq_end = end_hz;
    // These values add up to 0.02 more than the duration, yet the tests expect the length to
    // follow sound.duration alone.
    layer.envelope = {0.01f, duration, 0.01f};
    sound.duration = duration;
    return sound;
}

/// Sign changes between `from` and `to`: twice the cycles of a periodic wave.
int zero_crossings(const std::vector<float>& s, size_t from, size_t to) {
    int count = 0;
    for (size_t i = from + 1; i < to; ++i) count += (s[i - 1] < 0) != (s[i] < 0);
    return count;
}

TEST(SynthTest, EveryWaveformRendersTheRequestedLengthAndPitchWithQuietEnds) {
    const Waveform waves[] = {Waveform::square, Waveform::saw, Waveform::sine, Waveform::triangle};
    for (Waveform wave : waves) {
        SCOPED_TRACE(static_cast<int>(wave));
        const std::vector<float> s = render_sound(one_layer(wave, 440, 440, 0.5f), kRate);
        ASSERT_EQ(s.size(), 22050u);
        EXPECT_GT(loudness(s, kRate, 0.05f), 0.1f);
        EXPECT_NEAR(zero_crossings(s, 0, s.size()), 440, 4) << "220 cycles in 0.5 s";
        EXPECT_LT(std::abs(s.front()), 1e-3f);
        EXPECT_LT(std::abs(s.back()), 1e-3f);
    }
    const std::vector<float> noise = render_sound(one_layer(Waveform::noise, 44100, 44100, 0.25f), kRate);
    ASSERT_EQ(noise.size(), 11025u);
    EXPECT_GT(zero_crossings(noise, 0, noise.size()), 2000) << "white noise changes sign often";
}

TEST(SynthTest, ASweepMovesFromItsStartToItsEndFrequency) {
    const std::vector<float> s = render_sound(one_layer(Waveform::sine, 200, 800, 1.0f), kRate);
    const size_t tenth = s.size() / 10;
    // The expected counts follow an exponential sweep, 200 * 4^t, taken at the middle of each
    // tenth: at t = 0.05 that is about 214 Hz, so 0.1 s holds 21.4 cycles or 43 crossings; the
    // last tenth has about 149.
    EXPECT_NEAR(zero_crossings(s, 0, tenth), 2 * 200 * 0.1 * std::pow(4.0, 0.05), 6);
    EXPECT_NEAR(zero_crossings(s, s.size() - tenth, s.size()), 2 * 800 * 0.1 * std::pow(4.0, -0.05), 6);
}

TEST(SynthTest, VolumeSetsTheLoudnessWhateverTheWaveform) {
    for (Waveform wave : {Waveform::square, Waveform::sine, Waveform::noise}) {
        for (float volume : {0.5f, 1.0f}) {
            SoundDef sound = one_layer(wave, 300, 300, 0.3f);
            sound.volume = volume;
            EXPECT_NEAR(loudness(render_sound(sound, kRate), kRate, 0.05f), kStandardLoudness * volume, 1e-3f);
        }
    }
    SoundDef spike = one_layer(Waveform::square, 300, 300, 2.0f);
    spike.layers[0].envelope = {0.001f, 0, 0.002f};  // a click in two seconds of silence: its peak would clip
    spike.volume = 4;
    float peak = 0;
    for (float s : render_sound(spike, kRate)) peak = std::max(peak, std::abs(s));
    EXPECT_LT(peak, 1.0f);
}

TEST(SynthTest, ALoopJoinsItsEndToItsStartWithoutASeam) {
    SoundDef sound = one_layer(Waveform::sine, 441.5f, 441.5f, 0.25f);  // not a whole number of cycles
    sound.loop = true;
    const std::vector<float> s = render_sound(sound, kRate);
    ASSERT_EQ(s.size(), 11025u);
    const float peak = std::sqrt(2.0f) * kStandardLoudness;
    // A sine's steepest step is its peak times 2 * pi * f / rate, here 0.063 of the peak. The
    // clip's length holds 110.375 cycles, so a plain cut would jump by about 0.7 of the peak.
    const float largest_step = peak * 2 * 3.1416f * 441.5f / kRate;
    EXPECT_LT(std::abs(s.front() - s.back()), 1.5f * largest_step);
    // One sample may lie on a zero crossing, so three are added; s[10] is a tenth of a cycle after
    // the start.
    EXPECT_GT(std::abs(s.front()) + std::abs(s[10]) + std::abs(s.back()), 0.01f) << "no fade to silence";
}

TEST(SynthTest, NoteNamesGiveEqualTemperedFrequencies) {
    const std::pair<const char*, float> notes[] = {{"A4", 440}, {"C4", 261.626f}, {"C#3", 138.591f},
                                                   {"Bb2", 116.541f}, {"A0", 27.5f}, {"G9", 12543.85f}};
    // A missing result becomes 0 and fails the check. C4 lies 9 semitones under A4: 440 *
    // 2^(-9/12) = 261.626.
    for (const auto& [name, hz] : notes) EXPECT_NEAR(note_frequency(name).value_or(0), hz, hz * 1e-5f) << name;
    for (const char* bad : {"", "A", "H4", "A#", "A44", "a4", "Cx4"}) EXPECT_FALSE(note_frequency(bad)) << bad;
}

}  // namespace
}  // namespace astral::synth
