#pragma once
// An AudioManager built in code: a music source and a pool of effect sources on child objects, and clips of
// known length. The silent backend keeps a source playing for its clip's length in real time.

#include <memory>
#include <string>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/core/world.h"
#include "presentation/audio_manager.h"

namespace astral::testing {

/// A clip of `seconds` length (100 samples per second).
inline const AudioClip& make_clip(World& world, const std::string& name, float seconds) {
    auto clip = std::make_unique<AudioClip>();
    clip->name = name;
    clip->sample_rate = 100;
    clip->samples.assign(static_cast<size_t>(seconds * 100.0f + 0.5f), 0.25f);
    return world.assets().add(std::move(clip));
}

/// An AudioManager with `pool_size` effect sources named "Sfx0", "Sfx1", ... under its object.
inline AudioManager& make_audio_manager(World& world, int pool_size) {
    GameObject& object = world.create_object("AudioManager");
    AudioManager& audio = object.add_component<AudioManager>();
    audio.BgmVolume = 0.6f;
    audio.SfxVolume = 0.8f;
    audio.SfxOneShotVolume = 0.5f;
    audio.BgmSource = world.create_object("Bgm", &object).add_component<AudioSource>();
    for (int i = 0; i < pool_size; ++i) {
        audio.SfxSources.emplace_back(
            world.create_object("Sfx" + std::to_string(i), &object).add_component<AudioSource>());
    }
    audio.Clip_Bgm = &make_clip(world, "music", 60);
    audio.Clip_ButtonClick = &make_clip(world, "button_click", 0.1f);
    audio.Clip_GalaxyIntro = &make_clip(world, "galaxy_intro", 2);
    audio.Clip_Gameover = &make_clip(world, "game_over", 2);
    return audio;
}

}  // namespace astral::testing
