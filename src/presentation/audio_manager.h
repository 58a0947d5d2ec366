#pragma once
// All sound goes through one AudioManager: a music source and a fixed pool of effect sources. A looped effect
// owns its pool source until the caller stops it by index. Effects played at a position sound at its place
// between the speakers (by its X on screen); a clip with several takes plays one of them, chosen by the
// audio's own generator so that the game's random numbers never depend on what is heard.

#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/core/component.h"
#include "engine/core/random.h"
#include "engine/core/ref.h"
#include "engine/core/type_info.h"
#include "engine/math/vec.h"
#include "engine/ui/widgets.h"

namespace astral {

class AudioManager : public Component {
    ASTRAL_COMPONENT(AudioManager, Component)
public:
    float BgmVolume = 0;
    float SfxVolume = 0;
    float SfxOneShotVolume = 0;
    /// Seconds over which one music track gives way to the next.
    float BgmFadeTime = 0;
    /// How far to the side (0 to 1 of a speaker) an effect at the edge of the screen sounds; 0: all centred.
    float SfxPanSpread = 0;
    Ref<AudioSource> BgmSource;
    std::vector<Ref<AudioSource>> SfxSources;
    const AudioClip* Clip_Bgm = nullptr;        ///< the music at start-up and after a game: the menu's
    const AudioClip* Clip_BgmGalaxy = nullptr;  ///< while a galaxy is played; none: the music goes on
    const AudioClip* Clip_BgmBoss = nullptr;    ///< while a boss is there; none: the music goes on
    const AudioClip* Clip_ButtonClick = nullptr;
    const AudioClip* Clip_GalaxyIntro = nullptr;
    const AudioClip* Clip_Gameover = nullptr;  ///< played once when a game ends
    Ref<Slider> SliderMusic;
    Ref<Slider> SliderSfx;

    /// Starts `clip` as looping music on the music source.
    void PlayBgm(const AudioClip* clip);
    /// Cross-fades the music to `clip` over BgmFadeTime; nothing when `clip` is empty or already plays.
    void CrossFadeBgm(const AudioClip* clip);
    /// Plays an effect in the centre; returns the index of the pool source that plays it, or -1.
    int PlaySfx(const AudioClip* clip, bool isLoop);
    /// Plays an effect at the place of `position` on screen; returns as PlaySfx.
    int PlaySfxAt(const AudioClip* clip, bool isLoop, Vec3 position);
    /// Moves the looped effect of the pool source `index` to the place of `position`; other indices are
    /// ignored.
    void PlaceSfx(int index, Vec3 position);
    /// Stops the pool source with that index; out-of-range indices are ignored.
    void StopAudioSource(int index);
    /// Value-changed handler of both volume sliders.
    void OnSliderValueChanged();

protected:
    void start() override;

private:
    int PlaySfxPanned(const AudioClip* clip, bool isLoop, float pan);
    int GetIdleSfxSourceIndex() const;
    bool _starting = false;  ///< the sliders are being set from the kept volumes
    int GetOneshotSfxSourceIndex() const;
    /// Between -SfxPanSpread (the screen's left edge) and +SfxPanSpread (its right edge).
    float PanAt(Vec3 position) const;
    const AudioClip* TakeOf(const AudioClip* clip);

    Random _takeRandom{0x5EED5};
};

}  // namespace astral
