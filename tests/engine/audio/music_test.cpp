/*
 * Renders short pieces of music and measures the level over windows of time to find where the
 * notes fall. A piece is built from the bottom up: patterns refer to instruments, sections to
 * patterns and the arrangement to sections, all by index, so the order of the entries matters. The
 * tests share one time grid and one beep that dies away quickly, which leaves silence between
 * notes to measure.
 */
#include "engine/audio/music.h"

#include <gtest/gtest.h>

#include <cmath>

namespace astral::synth {
namespace {

constexpr int kRate = kSampleRate;

// 120 beats per minute, four steps a beat, four beats a bar: a step is 0.125 s, a bar 2 s.
MusicDef grid() {
    MusicDef music;
    Instrument& beep = music.instruments.emplace_back();
    ToneLayer& layer = beep.layers.emplace_back();
    layer.wave = Waveform::sine;
    layer.envelope = {0.001f, 0, 0.05f};
    return music;
}

// The window must hold at least one sample, as the sum is divided by their number, and must end
// within `s`.
float rms(const std::vector<float>& s, double from_seconds, double to_seconds) {
    const auto from = static_cast<size_t>(from_seconds * kRate);
    const auto to = static_cast<size_t>(to_seconds * kRate);
    double sum = 0;
    for (size_t i = from; i < to; ++i) sum += s[i] * s[i];
    return static_cast<float>(std::sqrt(sum / static_cast<double>(to - from)));
}

TEST(MusicTest, SectionsPlayInTheArrangementsOrderAndPatternsRepeatWithinThem) {
    MusicDef music = grid();
    // The pattern is four steps long, so it repeats four times in a bar of sixteen.
    music.patterns.push_back({0, 4, {{0, 1, 440, 1}}});  // a note on every beat
    music.sections = {{1, {}}, {1, {0}}};                 // a silent bar, a bar of beats
    music.arrangement = {0, 1, 0};
    const std::vector<float> s = render_music(music, kRate);
    ASSERT_EQ(s.size(), static_cast<size_t>(6 * kRate));
    EXPECT_LT(rms(s, 0.2, 1.9), 1e-4f);
    for (int beat = 0; beat < 4; ++beat) EXPECT_GT(rms(s, 2 + 0.5 * beat, 2.1 + 0.5 * beat), 0.05f) << beat;
    EXPECT_LT(rms(s, 4.2, 5.9), 1e-4f);
}

TEST(MusicTest, WhatRingsPastTheEndSoundsAtTheStartSoTheTrackLoopsSeamlessly) {
    MusicDef music = grid();
    // Step 15 starts at 1.875 s of a 2 s bar, so most of this longer decay falls past the end and
    // has to be added at the start. By 0.6 s it is over.
    music.instruments[0].layers[0].envelope.decay = 0.5f;
    music.patterns.push_back({0, 16, {{15, 1, 440, 1}}});  // the bar's last step, ringing on for 0.5 s
    music.sections = {{1, {0}}};
    music.arrangement = {0};
    const std::vector<float> s = render_music(music, kRate);
    ASSERT_EQ(s.size(), static_cast<size_t>(2 * kRate));
    EXPECT_GT(rms(s, 0, 0.1), 0.02f) << "the tail of the last note";
    EXPECT_LT(rms(s, 0.6, 1.8), 1e-4f);
    EXPECT_LT(std::abs(s.front() - s.back()), 0.1f);
}

TEST(MusicTest, AnEchoRepeatsTheInstrumentItsStepsLaterAtItsMix) {
    MusicDef music = grid();
    // Two steps are 0.25 s, and each repeat has half the level of the one before: 0.5 of the note
    // at 0.25 s, then 0.25 at 0.5 s.
    music.instruments[0].echo = {2, 0.5f, 0.5f};
    music.patterns.push_back({0, 16, {{0, 1, 440, 1}}});
    music.sections = {{1, {0}}};
    music.arrangement = {0};
    const std::vector<float> s = render_music(music, kRate);
    const float direct = rms(s, 0, 0.1);
    EXPECT_NEAR(rms(s, 0.25, 0.35) / direct, 0.5f, 0.02f);
    EXPECT_NEAR(rms(s, 0.5, 0.6) / direct, 0.25f, 0.02f);
    EXPECT_LT(rms(s, 0.19, 0.245), 0.01f * direct) << "nothing between the note and its echo";
}

}  // namespace
}  // namespace astral::synth
