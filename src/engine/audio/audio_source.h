#pragma once

#include "engine/core/component.h"
#include "engine/core/type_info.h"
#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_system.h"

namespace astral {

/// Plays clips through the world's audio backend: one clip at a time, plus layered one-shots. Disabling the source
/// or deactivating its object stops what it plays.
class AudioSource : public Component {
    ASTRAL_COMPONENT(AudioSource, Component)
public:
    const AudioClip* clip = nullptr;
    bool loop = false;
    bool play_on_awake = false;

    float volume() const { return volume_; }
    /// Changes the volume of the clip that plays now, too; one-shots keep the volume they started with.
    void set_volume(float volume);
    float pitch() const { return pitch_; }
    void set_pitch(float pitch);
    /// Between the left (-1) and right (+1) speakers; changes the place of the clip that plays now, too.
    float pan() const { return pan_; }
    void set_pan(float pan);

    /// Plays `clip` from the start.
    void play();
    /// Like play, fading out what played over `seconds` while `clip` fades in.
    void cross_fade(float seconds);
    /// Plays `one_shot` once over whatever plays, at volume() x volume_scale, the current pitch and pan.
    void play_one_shot(const AudioClip& one_shot, float volume_scale = 1.0f);
    /// The same, placed at `pan` instead of the source's own.
    void play_one_shot(const AudioClip& one_shot, float volume_scale, float pan);
    void stop();
    bool is_playing() const;

protected:
    void awake() override;
    void on_disable() override;
    void on_destroy() override;

private:
    float volume_ = 1;
    float pitch_ = 1;
    float pan_ = 0;
    VoiceId voice_ = 0;
};

}  // namespace astral
