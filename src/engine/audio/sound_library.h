#pragma once
// The game's clips, synthesized at start-up from content: the effects of sounds.yaml and the music of music.yaml
// (the clip "music"), rendered at 44.1 kHz mono into the asset store.

#include <filesystem>

namespace astral {

class AssetStore;
class Log;

/// Renders every sound of `file` into a clip of the same name. A faulty entry is logged as an error with the
/// file, line and column, and left out; returns whether the whole file was sound.
bool load_sound_effects(AssetStore& assets, const std::filesystem::path& file, Log& log);
/// Renders the music of `file` into the looping clip "music"; faults are logged like load_sound_effects's.
bool load_music(AssetStore& assets, const std::filesystem::path& file, Log& log);
/// Both: `content_dir`/sounds.yaml and `content_dir`/music.yaml.
bool load_sounds(AssetStore& assets, const std::filesystem::path& content_dir, Log& log);

}  // namespace astral
