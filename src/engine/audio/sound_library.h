#pragma once
// The game's clips, synthesized at start-up from content: the effects of sounds.yaml and the music tracks of
// music.yaml (the clip "music") and music_NAME.yaml (the clip "music_NAME"), at 44.1 kHz mono, into the asset
// store. A run in which nothing is heard makes the clips without samples (their timing only); a clip cache
// keeps what was rendered for the next start.

#include <filesystem>
#include <string_view>

namespace astral {

class AssetStore;
class Log;

struct SoundLoading {
    /// false: the clips get their lengths but no samples (nothing will be heard).
    bool render = true;
    /// Where rendered clips are kept from one start to the next; empty: nowhere.
    std::filesystem::path cache_dir;
};

/// Renders every sound of `file` into a clip of the same name. A faulty entry is logged as an error with the
/// file, line and column, and left out; returns whether the whole file was sound.
bool load_sound_effects(AssetStore& assets, const std::filesystem::path& file, Log& log,
                        const SoundLoading& how = {});
/// Renders the music of `file` into the looping clip `clip_name`; faults are logged like
/// load_sound_effects's.
bool load_music(AssetStore& assets, const std::filesystem::path& file, Log& log, const SoundLoading& how = {},
                std::string_view clip_name = "music");
/// All of them: `content_dir`/sounds.yaml and every music track file there.
bool load_sounds(AssetStore& assets, const std::filesystem::path& content_dir, Log& log,
                 const SoundLoading& how = {});

}  // namespace astral
