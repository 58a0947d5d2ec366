/*
 * Plays an object's start, loop and destroy sounds at its position, skipping a sound whose clip is
 * unset or when there is no audio manager. start() keeps the index of the loop's source, which
 * on_destroy() needs to stop it.
 */
#include "presentation/sfx_base.h"

#include "engine/core/world.h"
#include "presentation/audio_manager.h"
#include "presentation/game_services.h"

namespace astral {

ASTRAL_DEFINE_COMPONENT(SfxBase, ASTRAL_FIELD(Clip_OnStart), ASTRAL_FIELD(Clip_Loop), ASTRAL_FIELD(Clip_OnDestroy));

// A subclass that overrides start() has to call this one, or Audio stays empty and the sounds are
// skipped.
void SfxBase::start() {
    Audio = find_audio_manager(world());
    AudioManager* audio = Audio.get();
    if (Clip_OnStart && audio) audio->PlaySfxAt(Clip_OnStart, false, transform().position());
    if (Clip_Loop && audio) AudioSourceLoopIndex = audio->PlaySfxAt(Clip_Loop, true, transform().position());
}

void SfxBase::on_destroy() {
    if (!Clip_Loop) return;
    if (AudioManager* audio = Audio.get()) audio->StopAudioSource(AudioSourceLoopIndex);
}

void SfxBase::destroy() {
    AudioManager* audio = Audio.get();
    if (Clip_OnDestroy && audio) audio->PlaySfxAt(Clip_OnDestroy, false, transform().position());
}

}  // namespace astral
