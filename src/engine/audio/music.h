#pragma once
// Music from a pattern: instruments (synthesized layers) play patterns of steps; sections stack patterns for a
// number of bars; the arrangement strings sections together into one track that loops without a seam.

#include <vector>

#include "engine/audio/synth.h"

namespace astral::synth {

/// Repeats of an instrument's sound `steps` later, each `feedback` times the one before, the first at `mix`.
struct Echo {
    int steps = 0;  ///< 0: no echo
    float feedback = 0;
    float mix = 0;
};

struct Instrument {
    std::vector<ToneLayer> layers;
    float volume = 1;
    Echo echo;
};

/// A note (or, with frequency 0, a hit of an instrument with its own pitch) `length` steps long.
struct NoteEvent {
    int step = 0;
    int length = 1;
    float frequency = 0;
    float gain = 1;
};

struct Pattern {
    size_t instrument = 0;
    int length = 16;  ///< steps; the pattern repeats within a section
    std::vector<NoteEvent> notes;
};

struct Section {
    int bars = 1;
    std::vector<size_t> patterns;
};

struct MusicDef {
    float tempo = 120;  ///< beats per minute
    int steps_per_beat = 4;
    int beats_per_bar = 4;
    float volume = 1;  ///< loudness relative to the standard level
    std::vector<Instrument> instruments;
    std::vector<Pattern> patterns;
    std::vector<Section> sections;
    std::vector<size_t> arrangement;  ///< sections in the order played
};

/// Seconds of one pass through the arrangement.
double music_length(const MusicDef& music);
/// Samples of the rendered track, known without rendering it.
size_t music_frames(const MusicDef& music, int sample_rate);
/// One pass through the arrangement; what rings past the end sounds at the start, so it loops seamlessly.
std::vector<float> render_music(const MusicDef& music, int sample_rate);

}  // namespace astral::synth
