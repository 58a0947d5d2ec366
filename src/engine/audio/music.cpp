/*
 * Renders a piece of music into one track that can loop. Renderer walks the arrangement section by
 * section and adds each pattern's notes to a bus per instrument, taking the sound of a note from a
 * cache. mix_down() then adds the echoes, sums the buses by instrument volume and levels the
 * result. Whatever rings past the end is wrapped to the start. The buses gather sound and are
 * echoed in place, so a Renderer serves one render().
 */
#include "engine/audio/music.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <map>
#include <tuple>

namespace astral::synth {
namespace {

constexpr float kLoudnessWindow = 0.4f;  ///< music is levelled on its loudest stretch of this length
constexpr float kQuietestEcho = 0.005f;
constexpr int kMaxEchoes = 16;

// A tempo of 120 with 4 steps per beat gives 0.125 seconds; neither may be zero.
double step_seconds(const MusicDef& music) { return 60.0 / (music.tempo * music.steps_per_beat); }
int steps_per_bar(const MusicDef& music) { return music.steps_per_beat * music.beats_per_bar; }

/// Adds `source` into the track from `at` on, wrapping past the end to the start.
void add_wrapped(std::vector<float>& track, const std::vector<float>& source, size_t at, float gain) {
    // The track must not be empty. In a track of 10, a source of 7 added at 8 puts 2 samples at
    // the end and 5 at the start; a longer source goes round as often as it needs.
    const size_t n = track.size();
    size_t pos = at % n;
    size_t done = 0;
    while (done < source.size()) {
        const size_t run = std::min(source.size() - done, n - pos);
        for (size_t i = 0; i < run; ++i) track[pos + i] += gain * source[done + i];
        done += run;
        pos = 0;
    }
}

void add_echo(std::vector<float>& bus, const Echo& echo, size_t delay) {
    if (echo.steps <= 0 || echo.mix <= 0 || delay == 0) return;
    // Echoes are taken from a copy, since reading the bus while adding to it would echo the echoes
    // too.
    const std::vector<float> dry = bus;
    float gain = echo.mix;
    // A mix and feedback of 0.5 give seven echoes, the last at about 0.0078. The fixed limit ends
    // the loop when the feedback does not bring the gain down.
    for (int k = 1; k <= kMaxEchoes && gain > kQuietestEcho; ++k, gain *= echo.feedback) {
        add_wrapped(bus, dry, delay * static_cast<size_t>(k), gain);
    }
}

class Renderer {
public:
    Renderer(const MusicDef& music, int sample_rate)
        : music_(music),
          sample_rate_(sample_rate),
          step_seconds_(step_seconds(music)),
          length_(music_frames(music, sample_rate)),
          buses_(music.instruments.size()) {}

    std::vector<float> render() {
        long section_start = 0;
        for (size_t index : music_.arrangement) {
            const Section& section = music_.sections[index];
            const int steps = section.bars * steps_per_bar(music_);
            // All patterns of a section start together on its first step.
            for (size_t pattern : section.patterns) play_pattern(music_.patterns[pattern], section_start, steps);
            section_start += steps;
        }
        return mix_down();
    }

private:
    void play_pattern(const Pattern& pattern, long section_start, int section_steps) {
        // A length of zero would keep the loop below from ever advancing.
        assert(pattern.length > 0 && "a pattern has at least one step");
        for (int repeat = 0; repeat < section_steps; repeat += pattern.length) {
            for (const NoteEvent& note : pattern.notes) {
                const int step = repeat + note.step;
                // Skips rather than stops, so the notes need not be sorted by step. A pattern of
                // 16 in a section of 40 steps repeats at 0, 16 and 32, and the last repeat plays
                // just its first 8 steps.
                if (step >= section_steps) continue;
                play_note(pattern.instrument, note, section_start + step, std::min(note.length, section_steps - step));
            }
        }
    }

    void play_note(size_t instrument, const NoteEvent& note, long step, int length) {
        std::vector<float>& bus = buses_[instrument];
        if (bus.empty()) bus.assign(length_, 0.0f);
        // Counted from the start of the track, so rounding to whole frames does not build up from
        // note to note.
        const double start = static_cast<double>(step) * step_seconds_;
        add_wrapped(bus, note_sound(instrument, note, length), static_cast<size_t>(std::llround(start * sample_rate_)),
                    1.0f);
    }

    /// The instrument's layers playing the note for `length` steps; each different note is rendered once.
    const std::vector<float>& note_sound(size_t instrument_index, const NoteEvent& note, int length) {
        // The lookup creates an empty entry, which marks a sound still to be rendered. References
        // into the map stay valid as it grows.
        std::vector<float>& sound = notes_[{instrument_index, note.frequency, length, note.gain}];
        if (!sound.empty()) return sound;
        const Instrument& instrument = music_.instruments[instrument_index];
        const auto gate = static_cast<float>(length * step_seconds_);
        for (const ToneLayer& layer : instrument.layers) {
            ToneNote tone{note.frequency, -1, note.gain};
            // The attack counts towards the note's length: two steps of 0.125 seconds with an
            // attack of 0.01 leave a hold of 0.24. An attack longer than the note leaves none.
            if (note.frequency > 0) tone.hold = std::max(0.0f, gate - layer.envelope.attack);
            render_tone(layer, tone, sample_rate_, scratch_);
            const auto offset = static_cast<size_t>(std::lround(layer.delay * sample_rate_));
            // Layers may differ in delay and length, so the sound grows to fit the one that ends
            // last.
            if (sound.size() < offset + scratch_.size()) sound.resize(offset + scratch_.size(), 0.0f);
            for (size_t i = 0; i < scratch_.size(); ++i) sound[offset + i] += scratch_[i];
        }
        return sound;
    }

    std::vector<float> mix_down() {
        std::vector<float> track(length_, 0.0f);
        const auto echo_unit = step_seconds_ * sample_rate_;
        for (size_t i = 0; i < buses_.size(); ++i) {
            if (buses_[i].empty()) continue;
            const Instrument& instrument = music_.instruments[i];
            // The echo delay is given in steps, so it follows the tempo: 2 steps of 0.125 seconds
            // are 11025 frames at 44100 Hz.
            add_echo(buses_[i], instrument.echo,
                     static_cast<size_t>(std::llround(instrument.echo.steps * echo_unit)));
            for (size_t s = 0; s < length_; ++s) track[s] += instrument.volume * buses_[i][s];
        }
        // Levelling comes last because it has to measure the finished sum, echoes and wrapped
        // tails included.
        level_loudness(track, music_.volume, sample_rate_, kLoudnessWindow);
        return track;
    }

    const MusicDef& music_;
    int sample_rate_;
    double step_seconds_;
    size_t length_;
    std::vector<std::vector<float>> buses_;  ///< one per instrument, made when it first plays
    std::map<std::tuple<size_t, float, int, float>, std::vector<float>> notes_;  ///< instrument, pitch, length, gain
    std::vector<float> scratch_;
};

}  // namespace

double music_length(const MusicDef& music) {
    long steps = 0;
    for (size_t index : music.arrangement) steps += music.sections[index].bars * steps_per_bar(music);
    return static_cast<double>(steps) * step_seconds(music);
}

size_t music_frames(const MusicDef& music, int sample_rate) {
    // At least one frame, even for an empty arrangement, so that add_wrapped() never divides by a
    // track length of zero.
    return static_cast<size_t>(std::max(1L, std::lround(music_length(music) * sample_rate)));
}

std::vector<float> render_music(const MusicDef& music, int sample_rate) {
    return Renderer(music, sample_rate).render();
}

}  // namespace astral::synth
