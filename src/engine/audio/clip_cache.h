#pragma once
// Rendered clips kept on disk from one start to the next, so that a start with unchanged sound definitions
// reads its clips instead of synthesizing them again. An entry is keyed by a hash of everything its samples
// depend on (the definition as written, the clip's name, the sample rate and the synthesizer's version); a
// changed definition simply misses and is rendered and kept anew, replacing the clip's older entry.
//
// Entries are written to a temporary file and renamed into place, so that a reader never sees half a file,
// and read defensively: a file of the wrong size, kind, key, length or checksum is ignored (and later
// replaced). The cache is only an aid: any failure to read or write it costs a rendering, never the game.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace astral {

class Log;

/// Bumped whenever the synthesizer's output changes for an unchanged definition, so that old entries miss.
inline constexpr uint32_t kSynthVersion = 2;

/// The user's cache folder for the game's clips ($XDG_CACHE_HOME, else ~/.cache, then
/// astral-vanguard/sounds); empty when neither is known.
std::filesystem::path default_clip_cache_dir();

/// The key of a clip: a 64-bit FNV-1a hash of its name, its definition's text and the synthesizer's version.
uint64_t clip_key(std::string_view name, std::string_view definition, int sample_rate);

class ClipCache {
public:
    /// Entries in `dir` (made when first written); an empty path is a cache that keeps nothing.
    ClipCache(std::filesystem::path dir, Log& log);

    /// The samples kept for `name` under `key`, when they are there whole and `frames` long.
    std::optional<std::vector<float>> read(std::string_view name, uint64_t key, size_t frames) const;
    /// Keeps `samples` for `name` under `key`, in place of the clip's older entries. A failure is noted once
    /// in the log (information) and otherwise ignored.
    void write(std::string_view name, uint64_t key, const std::vector<float>& samples);

private:
    std::filesystem::path entry_path(std::string_view name, uint64_t key) const;
    void remove_older(std::string_view name, const std::filesystem::path& kept) const;
    void note_failure(const std::string& why);

    std::filesystem::path dir_;
    Log& log_;
    bool noted_failure_ = false;
};

}  // namespace astral
