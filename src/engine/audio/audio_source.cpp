/*
 * Plays clips through one voice of the world's audio, created in awake() and given back in
 * on_destroy(). A voice of 0 means there is none, and the methods that need one then do nothing.
 * Volume, pitch and pan are kept here as well, so values set before awake() still take effect.
 */
#include "engine/audio/audio_source.h"

#include "engine/core/world.h"

namespace astral {

ASTRAL_DEFINE_COMPONENT(AudioSource, ASTRAL_FIELD(clip), ASTRAL_FIELD(loop), ASTRAL_FIELD(play_on_awake),
                        ::astral::member(::astral::make_field<&AudioSource::volume_>("volume")),
                        ::astral::member(::astral::make_field<&AudioSource::pitch_>("pitch")),
                        ::astral::member(::astral::make_field<&AudioSource::pan_>("pan")));

void AudioSource::awake() {
    voice_ = world().audio().create_voice();
    // Pan goes to the voice here because play() passes on volume and pitch but not pan.
    if (pan_ != 0) world().audio().set_pan(voice_, pan_);
    if (play_on_awake) play();
}

// Disabling silences the source but keeps its voice, so play() can be called again later.
void AudioSource::on_disable() { stop(); }

void AudioSource::on_destroy() {
    if (voice_ != 0) world().audio().destroy_voice(voice_);
    voice_ = 0;
}

void AudioSource::set_volume(float volume) {
    volume_ = volume;
    if (voice_ != 0) world().audio().set_volume(voice_, volume_);
}

void AudioSource::set_pitch(float pitch) {
    pitch_ = pitch;
    if (voice_ != 0) world().audio().set_pitch(voice_, pitch_);
}

void AudioSource::set_pan(float pan) {
    pan_ = pan;
    if (voice_ != 0) world().audio().set_pan(voice_, pan_);
}

void AudioSource::play() {
    if (voice_ == 0 || !clip) return;
    world().audio().play(voice_, *clip, loop, volume_, pitch_);
}

void AudioSource::cross_fade(float seconds) {
    if (voice_ == 0 || !clip) return;
    world().audio().cross_fade(voice_, *clip, loop, volume_, pitch_, seconds);
}

void AudioSource::play_one_shot(const AudioClip& one_shot, float volume_scale) {
    play_one_shot(one_shot, volume_scale, pan_);
}

void AudioSource::play_one_shot(const AudioClip& one_shot, float volume_scale, float pan) {
    if (voice_ == 0) return;
    // The scale multiplies the source's own volume: 0.5 with a scale of 0.5 plays at 0.25. The
    // given pan is passed for this sound and leaves pan_ unchanged.
    world().audio().play_one_shot(voice_, one_shot, volume_ * volume_scale, pitch_, pan);
}

void AudioSource::stop() {
    if (voice_ != 0) world().audio().stop(voice_);
}

bool AudioSource::is_playing() const { return voice_ != 0 && world().audio().is_playing(voice_); }

}  // namespace astral
