#pragma once
// All sound goes through one AudioManager: a music source and a fixed pool of effect sources. A looped effect
// owns its pool source until the caller stops it by index.

#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/core/type_info.h"
#include "engine/ui/widgets.h"

namespace astral {

class AudioManager : public Component {
    ASTRAL_COMPONENT(AudioManager, Component)
public:
    float BgmVolume = 0;
    float SfxVolume = 0;
    float SfxOneShotVolume = 0;
    Ref<AudioSource> BgmSource;
    std::vector<Ref<AudioSource>> SfxSources;
    const AudioClip* Clip_Bgm = nullptr;
    const AudioClip* Clip_ButtonClick = nullptr;
    const AudioClip* Clip_GalaxyIntro = nullptr;
    const AudioClip* Clip_Gameover = nullptr;  ///< played once when a game ends
    Ref<Slider> SliderMusic;
    Ref<Slider> SliderSfx;

    /// Starts `clip` as looping music on the music source.
    void PlayBgm(const AudioClip* clip);
    /// Plays an effect; returns the index of the pool source that plays it, or -1.
    int PlaySfx(const AudioClip* clip, bool isLoop);
    /// Stops the pool source with that index; out-of-range indices are ignored.
    void StopAudioSource(int index);
    /// Value-changed handler of both volume sliders.
    void OnSliderValueChanged();

protected:
    void start() override;

private:
    int GetIdleSfxSourceIndex() const;
    bool _starting = false;  ///< the sliders are being set from the kept volumes
    int GetOneshotSfxSourceIndex() const;
};

}  // namespace astral
