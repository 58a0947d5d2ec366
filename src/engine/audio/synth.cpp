/*
 * Renders synthesized sounds into mono float samples. A sound is a stack of layers: each is
 * rendered alone, as an oscillator run through optional filters and shaped by an envelope, then
 * added into a mix at its delay. The mix is next either faded at its ends or folded into a
 * seamless loop, and last brought to a standard loudness, so the level is measured on what will be
 * heard. Lengths come from the definition alone, and noise and take variations from fixed seeds,
 * so the same definition gives the same samples again.
 */
#include "engine/audio/synth.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace astral::synth {
namespace {

// Shortest attack and decay: a sound that starts or stops at full level within one sample clicks.
constexpr float kMinAttack = 0.0005f;
constexpr float kMinDecay = 0.002f;
// Pitch, filter and vibrato change every this many samples; the waveform itself is computed per sample.
constexpr size_t kControlBlock = 16;
// Fades at the ends of a clip that does not loop, and the crossfade that joins the end of a loop to its start.
constexpr float kFadeIn = 0.003f;
constexpr float kFadeOut = 0.005f;
constexpr float kLoopCrossfade = 0.03f;
// Largest absolute sample after levelling; a sound with sharp peaks ends up quieter than asked
// rather than exceed it.
constexpr float kMaxPeak = 0.95f;
constexpr double kTwoPi = 2.0 * std::numbers::pi;

// Band-limited steps (polyBLEP) keep the saw and the square from aliasing at high pitches.
double poly_blep(double t, double dt) {
    if (t < dt) {
        t /= dt;
        return t + t - t * t - 1.0;
    }
    if (t > 1.0 - dt) {
        t = (t - 1.0) / dt;
        return t * t + t + t + 1.0;
    }
    return 0.0;
}

class Oscillator {
public:
    // Zero is a fixed point of the xorshift generator and would give constant noise, so a zero
    // seed becomes 1.
    Oscillator(Waveform wave, float duty, uint32_t seed) : wave_(wave), duty_(duty), noise_(seed ? seed : 1) {
        noise_value_ = next_noise();
    }

    /// The next sample, `step` cycles after the previous one.
    float next(double step) {
        // Capped at half a cycle so that the corrected stretches before and after a jump can't
        // overlap; the phase itself still advances by the full step.
        const double dt = std::min(step, 0.5);
        double value = 0;
        switch (wave_) {
            case Waveform::sine: value = std::sin(kTwoPi * phase_); break;
            // The quarter-cycle shift makes the triangle start at 0 and rise, like the sine: phase
            // 0 gives 0, 0.25 gives 1 and 0.75 gives -1.
            case Waveform::triangle: value = 1.0 - 4.0 * std::abs(wrap(phase_ + 0.25) - 0.5); break;
            case Waveform::saw: value = 2.0 * phase_ - 1.0 - poly_blep(phase_, dt); break;
            case Waveform::square:  // less its mean, so that a narrow pulse carries no offset
                // With duty 0.25 the raw pulse averages -0.5, so its levels become 1.5 and -0.5.
                // The second correction is subtracted because the edge at `duty_` falls.
                value = (phase_ < duty_ ? 1.0 : -1.0) + poly_blep(phase_, dt) -
                        poly_blep(wrap(phase_ + 1.0 - duty_), dt) - (2.0 * duty_ - 1.0);
                break;
            case Waveform::noise: value = noise_value_; break;
        }
        phase_ += step;
        if (phase_ >= 1.0) {
            phase_ = wrap(phase_);
            if (wave_ == Waveform::noise) noise_value_ = next_noise();  // a new value per cycle: pitched noise
        }
        return static_cast<float>(value);
    }

private:
    static double wrap(double x) { return x - std::floor(x); }
    // A 32-bit xorshift step, scaled from the full unsigned range to -1..1.
    float next_noise() {
        noise_ ^= noise_ << 13;
        noise_ ^= noise_ >> 17;
        noise_ ^= noise_ << 5;
        return static_cast<float>(noise_) / 2147483648.0f - 1.0f;
    }

    Waveform wave_;
    double duty_;
    double phase_ = 0;
    uint32_t noise_;
    float noise_value_ = 0;
};

// A two-pole state-variable low-pass (trapezoidal integration): stable while its cut-off moves.
class Lowpass {
public:
    // Must run before the first process call, since with all coefficients at zero the filter puts
    // out silence. The cut-off stays below half the sample rate, where the tangent would run off
    // to infinity. Only coefficients change here; the filter's memory carries on, so retuning in
    // mid-sound does not restart it.
    void tune(float cutoff, float resonance, int sample_rate) {
        const double fc = std::clamp<double>(cutoff, 10.0, 0.45 * sample_rate);
        const double g = std::tan(std::numbers::pi * fc / sample_rate);
        const double k = 1.0 / std::max(resonance, 0.1f);
        a1_ = 1.0 / (1.0 + g * (g + k));
        a2_ = g * a1_;
        a3_ = g * a2_;
    }
    float process(float x) {
        const double v3 = x - ic2_;
        const double v1 = a1_ * ic1_ + a2_ * v3;
        const double v2 = ic2_ + a2_ * ic1_ + a3_ * v3;
        ic1_ = 2.0 * v1 - ic1_;
        ic2_ = 2.0 * v2 - ic2_;
        return static_cast<float>(v2);
    }

private:
    double a1_ = 0, a2_ = 0, a3_ = 0, ic1_ = 0, ic2_ = 0;
};

// Follows the signal with a one-pole low-pass and subtracts that. With a cut-off of 0 or less the
// follower stays at 0 and the input passes unchanged.
class Highpass {
public:
    Highpass(float cutoff, int sample_rate)
        : alpha_(cutoff > 0 ? 1.0f - std::exp(-static_cast<float>(kTwoPi) * cutoff / sample_rate) : 0.0f) {}
    float process(float x) {
        low_ += (x - low_) * alpha_;
        return x - low_;
    }

private:
    float alpha_;
    float low_ = 0;
};

struct EnvelopeShape {
    float attack;
    float hold;
    float decay;
    float length() const { return attack + hold + decay; }
    // Linear rise, level hold, then a squared fall: halfway through the decay the level is 0.5 *
    // 0.5 = 0.25. Past the end it stays at 0. Attack and decay must be above zero because both are
    // divisors; shape_of sees to that.
    float at(float t) const {
        if (t < attack) return t / attack;
        if (t < attack + hold) return 1.0f;
        const float u = std::min((t - attack - hold) / decay, 1.0f);
        return (1.0f - u) * (1.0f - u);
    }
};

// A note's hold of zero or more replaces the layer's sustain; a negative one means the note sets
// none.
EnvelopeShape shape_of(const ToneLayer& layer, const ToneNote& note) {
    return {std::max(layer.envelope.attack, kMinAttack), note.hold >= 0 ? note.hold : layer.envelope.sustain,
            std::max(layer.envelope.decay, kMinDecay)};
}

/// `from` at progress 0 to `to` at 1, evenly in pitch (a geometric sweep).
float sweep(float from, float to, float progress) { return from * std::pow(to / from, progress); }

void fade_ends(std::vector<float>& samples, int sample_rate) {
    const size_t n = samples.size();
    // At most half the clip each, so the two fades never overlap in a very short one. At 44.1 kHz
    // they are 132 and 220 samples; when a length comes to 0 its loop does not run, and nothing is
    // divided by zero.
    const size_t in = std::min(n / 2, static_cast<size_t>(kFadeIn * sample_rate));
    const size_t out = std::min(n / 2, static_cast<size_t>(kFadeOut * sample_rate));
    for (size_t i = 0; i < in; ++i) samples[i] *= static_cast<float>(i) / static_cast<float>(in);
    for (size_t i = 0; i < out; ++i) samples[n - 1 - i] *= static_cast<float>(i) / static_cast<float>(out);
}

/// Folds the `overlap` samples past `length` onto the start, so that the end runs on into the start unbroken.
void join_loop(std::vector<float>& samples, size_t length) {
    const size_t overlap = samples.size() - length;
    for (size_t i = 0; i < overlap; ++i) {
        // The weight of the start grows from near 0 to near 1. The first sample is thus almost
        // purely the one that followed the loop's last sample, and by the end of the overlap the
        // original start has taken over. The overlap must not exceed `length`.
        const float w = (static_cast<float>(i) + 0.5f) / static_cast<float>(overlap);
        samples[i] = samples[i] * w + samples[length + i] * (1.0f - w);
    }
    samples.resize(length);
}

}  // namespace

// Replaces the contents of `out`, so a caller can reuse one buffer for many tones. The length is
// that of the envelope, without the layer's delay.
void render_tone(const ToneLayer& layer, const ToneNote& note, int sample_rate, std::vector<float>& out) {
    const EnvelopeShape envelope = shape_of(layer, note);
    const auto count = static_cast<size_t>(std::ceil(envelope.length() * sample_rate));
    out.assign(count, 0.0f);
    const float detune = std::exp2(layer.detune / 1200.0f);
    const float f0 = (layer.follows_note() ? note.frequency : layer.freq_start) * detune;
    const float f1 = layer.follows_note() || layer.freq_end <= 0 ? f0 : layer.freq_end * detune;
    // A geometric sweep can't start from zero, so a layer without a pitch leaves silence of the
    // full length.
    if (f0 <= 0) return;
    // Without a sweep time of its own the sweep spans the whole tone. The floor of 1 ms keeps the
    // divisor above zero; once the sweep is over, progress stays at 1 and the end pitch holds.
    const float sweep_samples = std::max(layer.sweep_time > 0 ? layer.sweep_time : envelope.length(), 1e-3f) *
                                static_cast<float>(sample_rate);
    const bool lowpass_on = layer.lowpass_start > 0;
    const float lowpass_end = layer.lowpass_end > 0 ? layer.lowpass_end : layer.lowpass_start;

    Oscillator oscillator(layer.wave, layer.duty, layer.seed);
    Lowpass lowpass;
    Highpass highpass(layer.highpass, sample_rate);
    const float level = note.gain * layer.volume;
    const auto rate = static_cast<float>(sample_rate);
    for (size_t block = 0; block < count; block += kControlBlock) {
        const float t = static_cast<float>(block) / rate;
        const float progress = std::min(static_cast<float>(block) / sweep_samples, 1.0f);
        float frequency = sweep(f0, f1, progress);
        if (layer.vibrato.depth > 0) {
            // Depth is in semitones: 12 swings the pitch an octave up and down.
            frequency *= std::exp2(layer.vibrato.depth / 12.0f *
                                   std::sin(static_cast<float>(kTwoPi) * layer.vibrato.rate * t));
        }
        if (lowpass_on) lowpass.tune(sweep(layer.lowpass_start, lowpass_end, progress), layer.resonance, sample_rate);
        const double step = frequency / rate;
        for (size_t i = block; i < std::min(block + kControlBlock, count); ++i) {
            float v = oscillator.next(step);
            if (lowpass_on) v = lowpass.process(v);
            if (layer.highpass > 0) v = highpass.process(v);
            const float ti = static_cast<float>(i) / rate;
            float amplitude = envelope.at(ti) * level;
            if (layer.tremolo.depth > 0) {
                // Tremolo only lowers the level: a depth of 0.4 moves it between 1 and 0.6,
                // starting at 1.
                amplitude *= 1.0f - layer.tremolo.depth * 0.5f *
                                        (1.0f - std::cos(static_cast<float>(kTwoPi) * layer.tremolo.rate * ti));
            }
            out[i] = v * amplitude;
        }
    }
}

float sound_length(const SoundDef& sound) {
    // A set duration wins even over longer layers, whose tails render_sound then cuts off.
    // Otherwise the layer that ends last decides.
    if (sound.duration > 0) return sound.duration;
    float length = 0;
    for (const ToneLayer& layer : sound.layers) {
        length = std::max(length, layer.delay + shape_of(layer, {}).length());
    }
    return length;
}

size_t sound_frames(const SoundDef& sound, int sample_rate) {
    return static_cast<size_t>(std::max(1L, std::lround(sound_length(sound) * sample_rate)));
}

// Take k > 0 sits at an even step of the pitch spread, alternately above and below the sound as written, with
// its own noise and a level from a fixed scramble of k: the same takes on every run.
SoundDef take_of(const SoundDef& sound, int index) {
    SoundDef take = sound;
    const int count = std::max(sound.takes.count, 1);
    if (index <= 0 || count == 1) return take;
    const int steps = count / 2;
    const float step = static_cast<float>((index + 1) / 2) / static_cast<float>(std::max(steps, 1));
    // With 5 takes and a spread of 100 cents, takes 1 to 4 sit at +50, -50, +100 and -100.
    const float cents = sound.takes.pitch * std::min(step, 1.0f) * (index % 2 == 1 ? 1.0f : -1.0f);
    const uint32_t scramble = static_cast<uint32_t>(index) * 2654435761u;
    // The top 24 bits of the scramble become a value from -1 up to just below 1. Take 1 gives
    // about 0.236, so a volume spread of 0.1 makes it about 2.4% louder.
    const float level = static_cast<float>(scramble >> 8) / static_cast<float>(1u << 24) * 2.0f - 1.0f;
    take.volume *= 1.0f + sound.takes.volume * level;
    for (ToneLayer& layer : take.layers) {
        layer.detune += cents;
        layer.seed = (layer.seed ^ scramble) | 1u;
    }
    return take;
}

std::vector<float> render_sound(const SoundDef& sound, int sample_rate) {
    const size_t length = sound_frames(sound, sample_rate);
    // A loop is rendered longer than it will be, and join_loop folds the surplus back. A quarter
    // of the length is the limit, so short loops keep most of their own sound.
    const size_t overlap =
        sound.loop ? std::min(length / 4, static_cast<size_t>(kLoopCrossfade * sample_rate)) : 0;
    std::vector<float> mix(length + overlap, 0.0f);
    std::vector<float> tone;
    for (const ToneLayer& layer : sound.layers) {
        const auto offset = static_cast<size_t>(std::lround(layer.delay * sample_rate));
        if (offset >= mix.size()) continue;
        ToneNote note;
        if (sound.loop) {
            // Holds the layer at full level to the end of the mix, surplus included. Its decay
            // then falls beyond the mix and is cut, so the loop has no dip at the seam.
            note.hold = std::max(0.0f, static_cast<float>(mix.size()) / sample_rate - layer.delay -
                                           shape_of(layer, note).attack);
        }
        render_tone(layer, note, sample_rate, tone);
        const size_t n = std::min(tone.size(), mix.size() - offset);
        for (size_t i = 0; i < n; ++i) mix[offset + i] += tone[i];
    }
    if (sound.loop) join_loop(mix, length);
    else fade_ends(mix, sample_rate);
    level_loudness(mix, sound.volume, sample_rate, 0.05f);
    return mix;
}

// The RMS of the loudest window, so silence around a short hit does not make it count as quiet. A
// clip shorter than the window is measured whole.
float loudness(const std::vector<float>& samples, int sample_rate, float window_seconds) {
    if (samples.empty()) return 0;
    const size_t window =
        std::clamp<size_t>(static_cast<size_t>(window_seconds * sample_rate), 1, samples.size());
    double sum = 0;
    for (size_t i = 0; i < window; ++i) sum += static_cast<double>(samples[i]) * samples[i];
    double loudest = sum;
    for (size_t i = window; i < samples.size(); ++i) {
        // Sliding the window by one sample adds the new square and drops the oldest, which avoids
        // summing each window afresh. Rounding can leave the sum slightly negative, hence the
        // clamp before the root.
        sum += static_cast<double>(samples[i]) * samples[i] -
               static_cast<double>(samples[i - window]) * samples[i - window];
        loudest = std::max(loudest, sum);
    }
    return static_cast<float>(std::sqrt(std::max(loudest, 0.0) / static_cast<double>(window)));
}

void level_loudness(std::vector<float>& samples, float volume, int sample_rate, float window_seconds) {
    const float level = loudness(samples, sample_rate, window_seconds);
    // Silence has no level to scale from and would divide by zero.
    if (level <= 0) return;
    float gain = kStandardLoudness * volume / level;
    float peak = 0;
    for (float s : samples) peak = std::max(peak, std::abs(s));
    // With a peak of 0.5 and a gain of 3 the result would reach 1.5, so the gain drops to 1.9.
    if (peak * gain > kMaxPeak) gain = kMaxPeak / peak;
    for (float& s : samples) s *= gain;
}

// Reads a capital letter, an optional # or b, and one octave digit; anything else gives no value.
// A4 is 12 * 5 + 9 = 69, which is 440 Hz; Bb3 is 12 * 4 + 10 = 58, about 233 Hz.
std::optional<float> note_frequency(std::string_view name) {
    static constexpr int kSemitoneOfLetter[] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G from C
    if (name.size() < 2 || name[0] < 'A' || name[0] > 'G') return std::nullopt;
    int semitone = kSemitoneOfLetter[name[0] - 'A'];
    size_t at = 1;
    if (name[at] == '#' || name[at] == 'b') semitone += name[at++] == '#' ? 1 : -1;
    // The length is tested first, so that "A#", which has no digit, is rejected before a character
    // past its end is read.
    if (at + 1 != name.size() || name[at] < '0' || name[at] > '9') return std::nullopt;
    const int midi = 12 * (name[at] - '0' + 1) + semitone;
    return 440.0f * std::exp2(static_cast<float>(midi - 69) / 12.0f);
}

}  // namespace astral::synth
