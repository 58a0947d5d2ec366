#pragma once
// The audio backend behind AudioSource: OpenAL Soft on a machine with sound, or the silent backend, which keeps
// is_playing true for a clip's length in real time so that pool logic behaves the same without a device.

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

    /// A voice per AudioSource; 0 is never a valid id.
    virtual VoiceId create_voice() = 0;
    virtual void destroy_voice(VoiceId voice) = 0;
    /// Starts `clip` from the beginning on the voice, replacing what it played (its one-shots go on).
    virtual void play(VoiceId voice, const AudioClip& clip, bool loop, float volume, float pitch) = 0;
    /// Plays `clip` once, layered over whatever the voice plays, at `volume` and `pitch`.
    virtual void play_one_shot(VoiceId voice, const AudioClip& clip, float volume, float pitch) = 0;
    /// Stops the voice's clip and its one-shots.
    virtual void stop(VoiceId voice) = 0;
    /// Anything of the voice (its clip or a one-shot) is sounding.
    virtual bool is_playing(VoiceId voice) const = 0;
    /// Changes the volume and pitch of what the voice plays now.
    virtual void set_volume(VoiceId voice, float volume) = 0;
    virtual void set_pitch(VoiceId voice, float pitch) = 0;
    /// Called once per frame with the world's real time.
    virtual void update(double real_time) = 0;
};

/// No device: keeps time only.
std::unique_ptr<AudioSystem> make_silent_audio();

}  // namespace astral
