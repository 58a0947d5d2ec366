#pragma once
// The audio backend behind AudioSource. Three implementations keep the same timing, so that everything that
// depends on which sources are busy behaves alike with and without sound:
//   - OpenAL Soft (openal_audio.h) on a machine with a sound device;
//   - the silent backend, which keeps is_playing true for a clip's length in real time;
//   - the offline mixer (mixing_audio.h), which mixes every voice into a buffer that can be saved as a WAV file.
// A voice has a place between the left and right speakers (its pan, -1 to +1); a one-shot has its own, so
// that effects layered on one voice still sound where they happen.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace astral {

class AudioClip;

using VoiceId = uint32_t;

class AudioSystem {
public:
    virtual ~AudioSystem() = default;
    virtual std::string name() const = 0;

    /// A voice per AudioSource; 0 is never a valid id. Calls with an unknown or destroyed voice do nothing.
    virtual VoiceId create_voice() = 0;
    virtual void destroy_voice(VoiceId voice) = 0;
    /// Starts `clip` from the beginning on the voice, replacing what it played (its one-shots go on). The voice
    /// counts as playing at once; a clip without samples plays nothing. The clip must outlive the backend.
    virtual void play(VoiceId voice, const AudioClip& clip, bool loop, float volume, float pitch) = 0;
    /// Like play, but what the voice played fades out over `seconds` of real time while `clip` fades in. A
    /// backend that cannot fade starts `clip` at once.
    virtual void cross_fade(VoiceId voice, const AudioClip& clip, bool loop, float volume, float pitch,
                            float seconds) {
        (void)seconds;
        play(voice, clip, loop, volume, pitch);
    }
    /// Plays `clip` once, layered over whatever the voice plays, at `volume`, `pitch` and `pan`; it keeps
    /// them for its whole length. A voice holds at most kMaxOneShotsPerVoice: a further one cuts the earliest
    /// started.
    virtual void play_one_shot(VoiceId voice, const AudioClip& clip, float volume, float pitch,
                               float pan) = 0;
    /// Stops the voice's clip and its one-shots.
    virtual void stop(VoiceId voice) = 0;
    /// Anything of the voice (its clip or a one-shot) is sounding.
    virtual bool is_playing(VoiceId voice) const = 0;
    /// Changes the volume or pitch of the voice's clip as it plays (a new pitch changes how long it lasts).
    virtual void set_volume(VoiceId voice, float volume) = 0;
    virtual void set_pitch(VoiceId voice, float pitch) = 0;
    /// Places the voice's clip, and what it plays later, between the left (-1) and right (+1) speakers; a
    /// backend with one speaker ignores it.
    virtual void set_pan(VoiceId voice, float pan) { (void)voice, (void)pan; }
    /// Whether anything is heard (or recorded): a backend that only keeps time needs no samples of the clips.
    virtual bool plays_sound() const { return true; }
    /// Called once per frame with the world's real time in seconds; a clip ends once its length (divided by its
    /// pitch) of real time has passed since the frame in which it started.
    virtual void update(double real_time) = 0;
};

/// The most one-shots that sound at once on one voice.
inline constexpr size_t kMaxOneShotsPerVoice = 8;
/// The loudest volume a source plays at (four times full scale).
inline constexpr float kMaxVolume = 4.0f;

/// Pitch as every backend applies it: clamped to [1/64, 16]; not a number plays at 1.
float audible_pitch(float pitch);
/// Volume as every backend applies it: clamped to [0, 4]; not a number is silence.
float audible_volume(float volume);
/// Pan as every backend applies it: clamped to [-1, 1]; not a number is the centre.
float audible_pan(float pan);

/// No device: keeps time only.
std::unique_ptr<AudioSystem> make_silent_audio();

}  // namespace astral
