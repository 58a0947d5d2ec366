/*
 * Sends music to one source and effects to a pool, at volumes that the sliders change and the
 * stored settings keep. An effect request passes through a choice of take, a pan and a search for
 * an idle source. No owner is recorded for a source: whether it is free is read from is_playing,
 * and the caller must hold on to the returned index to move or stop a looped effect.
 */
#include "presentation/audio_manager.h"

#include <algorithm>

#include "engine/core/world.h"
#include "engine/render/camera.h"
#include "engine/render/render_world.h"

namespace astral {

ASTRAL_DEFINE_COMPONENT(AudioManager, ASTRAL_FIELD(BgmVolume), ASTRAL_FIELD(SfxVolume),
                        ASTRAL_FIELD(SfxOneShotVolume), ASTRAL_FIELD(BgmFadeTime), ASTRAL_FIELD(SfxPanSpread),
                        ASTRAL_FIELD(BgmSource), ASTRAL_FIELD(SfxSources), ASTRAL_FIELD(Clip_Bgm),
                        ASTRAL_FIELD(Clip_BgmGalaxy), ASTRAL_FIELD(Clip_BgmBoss),
                        ASTRAL_FIELD(Clip_ButtonClick), ASTRAL_FIELD(Clip_GalaxyIntro),
                        ASTRAL_FIELD(Clip_Gameover), ASTRAL_FIELD(SliderMusic), ASTRAL_FIELD(SliderSfx),
                        ASTRAL_METHOD(OnSliderValueChanged));

namespace {

// The volumes the player chose, kept between runs.
constexpr const char* MUSIC_VOLUME_SETTING = "audio.music_volume";
constexpr const char* EFFECTS_VOLUME_SETTING = "audio.effects_volume";

}  // namespace

void AudioManager::start() {
    // Moving a slider calls OnSliderValueChanged, which reads both sliders: keep the configured volumes aside
    // so that setting the music slider does not overwrite SfxVolume with the effects slider's old value.
    const SettingsStore& kept = world().stored_settings();
    // The component's own volume is the default, and a kept value outside the range is pulled in,
    // so 1.4 becomes 1.
    const float configuredBgm = std::clamp(kept.number(MUSIC_VOLUME_SETTING, BgmVolume), 0.0f, 1.0f);
    const float configuredSfx = std::clamp(kept.number(EFFECTS_VOLUME_SETTING, SfxVolume), 0.0f, 1.0f);
    BgmVolume = configuredBgm;
    SfxVolume = configuredSfx;
    _starting = true;  // the sliders take the kept values; that is no choice of the player's to keep
    if (Slider* music = SliderMusic.get()) music->set_value(configuredBgm);
    if (Slider* sfx = SliderSfx.get()) sfx->set_value(configuredSfx);
    _starting = false;
}

// A missing slider leaves its volume as it was. The music volume reaches its source at once, while
// SfxVolume is read when an effect starts, so one already playing keeps its level.
void AudioManager::OnSliderValueChanged() {
    if (Slider* music = SliderMusic.get()) {
        BgmVolume = music->value();
        if (AudioSource* bgm = BgmSource.get()) bgm->set_volume(BgmVolume);
    }
    if (Slider* sfx = SliderSfx.get()) SfxVolume = sfx->value();
    if (_starting) return;
    SettingsStore& kept = world().stored_settings();
    kept.set_number(MUSIC_VOLUME_SETTING, BgmVolume);
    kept.set_number(EFFECTS_VOLUME_SETTING, SfxVolume);
}

void AudioManager::PlayBgm(const AudioClip* clip) {
    AudioSource* bgm = BgmSource.get();
    if (!bgm) return;
    bgm->clip = clip;
    bgm->loop = true;
    bgm->set_volume(BgmVolume);
    bgm->play();
}

void AudioManager::CrossFadeBgm(const AudioClip* clip) {
    AudioSource* bgm = BgmSource.get();
    // A track that is already playing is left alone, so asking for it again does not restart it;
    // PlayBgm has no such check.
    if (!bgm || !clip || (bgm->clip == clip && bgm->is_playing())) return;
    bgm->clip = clip;
    bgm->loop = true;
    bgm->set_volume(BgmVolume);
    bgm->cross_fade(BgmFadeTime);
}

int AudioManager::GetIdleSfxSourceIndex() const {
    for (size_t i = 0; i < SfxSources.size(); ++i) {
        const AudioSource* source = SfxSources[i].get();
        // Empty references are passed over, so an index found here can be dereferenced unchecked;
        // -1 means that no source is free.
        if (source && !source->is_playing()) return static_cast<int>(i);
    }
    return -1;
}

int AudioManager::GetOneshotSfxSourceIndex() const {
    for (size_t i = 0; i < SfxSources.size(); ++i) {
        const AudioSource* source = SfxSources[i].get();
        // Asks about looping, not playing: a busy source still qualifies, because a one-shot is
        // layered over what it plays.
        if (source && !source->loop) return static_cast<int>(i);
    }
    return -1;
}

float AudioManager::PanAt(Vec3 position) const {
    if (SfxPanSpread == 0) return 0;
    const Camera* camera = world().render().main_camera();
    if (!camera) return 0;
    const PixelRect view = camera->pixel_rect();
    if (!(view.width > 0)) return 0;
    const float across = (camera->world_to_screen(position).x - view.x) / view.width;  // 0 at the left edge
    // For a view 800 wide starting at 0, x 600 is 0.75 across, which becomes 0.5 and, with a
    // spread of 0.4, a pan of 0.2. Positions off screen count as the nearer edge.
    return std::clamp(across * 2 - 1, -1.0f, 1.0f) * SfxPanSpread;
}

const AudioClip* AudioManager::TakeOf(const AudioClip* clip) {
    if (!clip || clip->takes.empty()) return clip;
    // With two takes the draw is among 0, 1 and 2: 0 stands for the clip itself and n for takes[n
    // - 1].
    const int take = _takeRandom.range(0, static_cast<int>(clip->takes.size()) + 1);
    return take == 0 ? clip : clip->takes[static_cast<size_t>(take - 1)].get();
}

int AudioManager::PlaySfx(const AudioClip* clip, bool isLoop) {
    return PlaySfxPanned(clip, isLoop, 0);
}

int AudioManager::PlaySfxAt(const AudioClip* clip, bool isLoop, Vec3 position) {
    return PlaySfxPanned(clip, isLoop, PanAt(position));
}

void AudioManager::PlaceSfx(int index, Vec3 position) {
    // Also turns away the -1 of a request that found no source, so callers can pass that result on
    // unchecked.
    if (index < 0 || index >= static_cast<int>(SfxSources.size())) return;
    if (AudioSource* source = SfxSources[static_cast<size_t>(index)].get()) source->set_pan(PanAt(position));
}

// The takes of a clip are all as long as it, so which one plays never changes which sources are busy.
int AudioManager::PlaySfxPanned(const AudioClip* requested, bool isLoop, float pan) {
    const AudioClip* clip = TakeOf(requested);
    int index = GetIdleSfxSourceIndex();
    if (index >= 0 && index < static_cast<int>(SfxSources.size())) {
        AudioSource& source = *SfxSources[static_cast<size_t>(index)];
        source.clip = clip;
        source.set_pan(pan);
        source.set_pitch(world().random().range(0.98f, 1.02f));
        source.loop = isLoop;
        source.set_volume(SfxVolume);
        source.play();
    }
    // With no idle source this is -1 and the loop is not heard, since loops are not layered.
    if (isLoop) return index;
    // Not a fallback: a non-looped effect also plays layered on the first source that is not looping.
    int one_shot = GetOneshotSfxSourceIndex();
    if (one_shot >= 0 && clip) {
        // The two volumes multiply, so 0.5 and 0.8 play at 0.4; the take and the pan are those
        // chosen above.
        SfxSources[static_cast<size_t>(one_shot)]->play_one_shot(*clip, SfxOneShotVolume * SfxVolume, pan);
    }
    return one_shot;
}

void AudioManager::StopAudioSource(int index) {
    if (index < 0 || index >= static_cast<int>(SfxSources.size())) return;
    if (AudioSource* source = SfxSources[static_cast<size_t>(index)].get()) source->stop();
}

}  // namespace astral
