#pragma once

#include "engine/audio/audio_clip.h"
#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/core/type_info.h"

namespace astral {

class AudioManager;

/// Base of every gameplay object that makes its own sounds: a start sound, a loop for as long as the object
/// exists, and a destroy sound, all played through the scene's AudioManager.
class SfxBase : public Component {
    ASTRAL_COMPONENT(SfxBase, Component)
public:
    const AudioClip* Clip_OnStart = nullptr;
    const AudioClip* Clip_Loop = nullptr;
    const AudioClip* Clip_OnDestroy = nullptr;

    /// The death of the object: plays the destroy sound; subclasses extend it (it does not remove the object).
    virtual void destroy();

protected:
    SfxBase() = default;
    /// Creation-time set-up: finds the audio manager, plays the start sound, starts the loop.
    void start() override;
    /// Clean-up when the object is removed: stops the loop.
    void on_destroy() override;

    Ref<AudioManager> Audio;
    int AudioSourceLoopIndex = 0;
};

}  // namespace astral
