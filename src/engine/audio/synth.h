#pragma once
// The synthesizer behind the game's sounds and music: layers of simple waveforms with a pitch sweep, an
// attack-sustain-decay envelope, vibrato, tremolo and filters, mixed and levelled into mono clips.

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace astral::synth {

inline constexpr int kSampleRate = 44100;

enum class Waveform { square, saw, sine, triangle, noise };

/// Seconds of a linear rise, of holding full level, and of a fall to silence.
struct Envelope {
    float attack = 0.005f;
    float sustain = 0;
    float decay = 0.1f;
};

/// A periodic wobble of `rate` Hz; `depth` in semitones (vibrato) or as a fraction of the level (tremolo).
struct Modulation {
    float rate = 0;
    float depth = 0;
};

/// One synthesized voice of a sound or an instrument.
struct ToneLayer {
    Waveform wave = Waveform::sine;
    /// Hz at the start and at the end of the sweep; 0 for both: the layer plays the note it is given.
    float freq_start = 0;
    float freq_end = 0;
    /// Seconds over which the frequency and the low-pass cut-off sweep; 0: the layer's whole length.
    float sweep_time = 0;
    float detune = 0;   ///< cents
    float duty = 0.5f;  ///< of the square wave
    Envelope envelope;
    Modulation vibrato;
    Modulation tremolo;
    /// Low-pass cut-off in Hz at the start and the end of the sweep; 0: no low-pass.
    float lowpass_start = 0;
    float lowpass_end = 0;
    float resonance = 0.707f;  ///< of the low-pass (Q)
    float highpass = 0;        ///< Hz; 0: none
    float delay = 0;           ///< seconds from the start of the sound to the layer's attack
    float volume = 1;
    uint32_t seed = 1;  ///< of the noise

    bool follows_note() const { return freq_start <= 0; }
};

/// How a layer is played: the note's frequency (ignored by a layer with its own), the seconds of full level
/// (negative: the layer's own sustain) and a level.
struct ToneNote {
    float frequency = 0;
    float hold = -1;
    float gain = 1;
};

/// Renders one layer from its attack to the end of its decay into `out` (resized; the layer's delay is the
/// caller's).
void render_tone(const ToneLayer& layer, const ToneNote& note, int sample_rate, std::vector<float>& out);

/// Takes of a sound that repeats often (a shot): each is pitched and levelled a little differently, and
/// exactly as long as the others.
struct Takes {
    int count = 1;
    float pitch = 0;   ///< cents: the takes lie in even steps within +-pitch of the sound as written
    float volume = 0;  ///< fraction: each take's loudness lies within 1 +- volume
};

struct SoundDef {
    std::vector<ToneLayer> layers;
    float volume = 1;   ///< loudness relative to the standard level of an effect
    float duration = 0;  ///< seconds; 0: up to the end of the last layer
    bool loop = false;   ///< seamless when repeated; the layers then hold their level to the end
    Takes takes;
};

/// Seconds the sound lasts.
float sound_length(const SoundDef& sound);
/// Samples of the rendered sound, known without rendering it.
size_t sound_frames(const SoundDef& sound, int sample_rate);
/// Take `index` (0 to takes.count - 1) of the sound: take 0 is the sound as written.
SoundDef take_of(const SoundDef& sound, int index);
/// The sound's layers mixed; short fades at both ends (or a seamless loop), at the loudness its volume asks.
std::vector<float> render_sound(const SoundDef& sound, int sample_rate);

/// The RMS level of the loudest stretch of `window_seconds` (of the whole, when shorter).
float loudness(const std::vector<float>& samples, int sample_rate, float window_seconds);
/// Scales the samples to a loudness of `volume` times the standard level, peaks kept under full scale.
void level_loudness(std::vector<float>& samples, float volume, int sample_rate, float window_seconds);
/// The standard loudness of an effect (RMS), for volume 1.
inline constexpr float kStandardLoudness = 0.2f;

/// The frequency of a note name such as "A4" (440 Hz), "C#3" or "Bb2"; nothing for anything else.
std::optional<float> note_frequency(std::string_view name);

}  // namespace astral::synth
