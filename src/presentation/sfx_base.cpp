#include "presentation/sfx_base.h"

#include "engine/core/world.h"
#include "presentation/audio_manager.h"
#include "presentation/game_services.h"

namespace astral {

ASTRAL_DEFINE_COMPONENT(SfxBase, ASTRAL_FIELD(Clip_OnStart), ASTRAL_FIELD(Clip_Loop), ASTRAL_FIELD(Clip_OnDestroy));

void SfxBase::start() {
    Audio = find_audio_manager(world());
    AudioManager* audio = Audio.get();
    if (Clip_OnStart && audio) audio->PlaySfx(Clip_OnStart, false);
    if (Clip_Loop && audio) AudioSourceLoopIndex = audio->PlaySfx(Clip_Loop, true);
}

void SfxBase::on_destroy() {
    if (!Clip_Loop) return;
    if (AudioManager* audio = Audio.get()) audio->StopAudioSource(AudioSourceLoopIndex);
}

void SfxBase::destroy() {
    AudioManager* audio = Audio.get();
    if (Clip_OnDestroy && audio) audio->PlaySfx(Clip_OnDestroy, false);
}

}  // namespace astral
