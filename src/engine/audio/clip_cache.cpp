/*
 * Turns a clip's name and key into one file of samples and back. The key goes into both the file
 * name and the header, so read finds an entry by its path and then confirms that it is the one
 * asked for. write makes the folder, fills a temporary file, renames it over the entry and clears
 * the clip's older entries last, so that a failure on the way leaves those in place. An empty dir_
 * switches both read and write off.
 */
#include "engine/audio/clip_cache.h"

#include <unistd.h>

#include <array>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <system_error>

#include "engine/core/log.h"

namespace astral {
namespace {

constexpr std::array<char, 8> kMagic = {'A', 'V', 'C', 'L', 'I', 'P', '2', '\n'};
constexpr const char* kExtension = ".clip";
constexpr size_t kMaxNameInFile = 48;

/// The header of an entry, followed by `frames` 32-bit float samples in the machine's byte order.
struct Header {
    // Four members of eight bytes each leave no padding, so the struct is written and read as it
    // stands: 32 bytes before the first sample.
    std::array<char, 8> magic;
    uint64_t key;
    uint64_t frames;
    uint64_t checksum;  ///< of the samples
};

constexpr uint64_t kFnvBasis = 14695981039346656037ull;
constexpr uint64_t kFnvPrime = 1099511628211ull;

// Passing an earlier result as `hash` carries on from it, so several pieces hash as if they lay
// end to end.
uint64_t fnv1a(const void* data, size_t size, uint64_t hash = kFnvBasis) {
    const auto* bytes = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < size; ++i) hash = (hash ^ bytes[i]) * kFnvPrime;
    return hash;
}

/// The checksum of an entry's samples: FNV-1a taken a sample at a time, eight times faster than by bytes over
/// the megabytes of a music track.
uint64_t checksum(const std::vector<float>& samples) {
    uint64_t hash = kFnvBasis;
    for (float sample : samples) {
        // Works on the bit pattern, not the value: 0.0 and -0.0 compare equal but give different
        // checksums.
        uint32_t bits = 0;
        std::memcpy(&bits, &sample, sizeof bits);
        hash = (hash ^ bits) * kFnvPrime;
    }
    return hash;
}

/// The clip's name as it may appear in a file name: letters, digits and '_' only, so that no name can reach
/// outside the folder.
std::string file_stem(std::string_view name) {
    std::string stem;
    // Each byte outside the set becomes one '_', so `laser hit/2` gives laser_hit_2.
    for (char c : name.substr(0, kMaxNameInFile)) {
        const bool plain =
            (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
        stem.push_back(plain ? c : '_');
    }
    return stem.empty() ? "_" : stem;
}

std::string hex(uint64_t value) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string text(16, '0');
    for (int i = 15; i >= 0; --i, value >>= 4) text[static_cast<size_t>(i)] = kDigits[value & 15];
    return text;
}

}  // namespace

std::filesystem::path default_clip_cache_dir() {
#ifdef __EMSCRIPTEN__
    return {};  // a browser's files live in memory: a cache there would only hold every clip twice
#endif
    std::filesystem::path base;
    // A relative or empty path fails the '/' test and falls through to the next choice, so the
    // folder never depends on where the game was started.
    if (const char* xdg = std::getenv("XDG_CACHE_HOME"); xdg && *xdg == '/') {
        base = xdg;
    } else if (const char* home = std::getenv("HOME"); home && *home == '/') {
        base = std::filesystem::path(home) / ".cache";
    } else {
        return {};
    }
    return base / "astral-vanguard" / "sounds";
}

uint64_t clip_key(std::string_view name, std::string_view definition, int sample_rate) {
    // The name's length is hashed ahead of the texts: without it, name "ab" with definition "c"
    // and name "a" with definition "bc" would both run together as "abc" and share a key.
    const uint32_t numbers[] = {kSynthVersion, static_cast<uint32_t>(sample_rate),
                                static_cast<uint32_t>(name.size())};
    uint64_t hash = fnv1a(numbers, sizeof numbers);
    hash = fnv1a(name.data(), name.size(), hash);
    return fnv1a(definition.data(), definition.size(), hash);
}

ClipCache::ClipCache(std::filesystem::path dir, Log& log) : dir_(std::move(dir)), log_(log) {}

std::filesystem::path ClipCache::entry_path(std::string_view name, uint64_t key) const {
    return dir_ / (file_stem(name) + "-" + hex(key) + kExtension);
}

std::optional<std::vector<float>> ClipCache::read(std::string_view name, uint64_t key, size_t frames) const {
    if (dir_.empty()) return std::nullopt;
    const std::filesystem::path file = entry_path(name, key);
    std::error_code error;
    const uintmax_t size = std::filesystem::file_size(file, error);
    // For 1000 frames only 32 + 4000 = 4032 bytes will do, and a file of another size is turned
    // down before any memory is taken for its samples.
    if (error || size != sizeof(Header) + frames * sizeof(float)) return std::nullopt;
    std::ifstream in(file, std::ios::binary);
    Header header{};
    std::vector<float> samples(frames);
    in.read(reinterpret_cast<char*>(&header), sizeof header);
    in.read(reinterpret_cast<char*>(samples.data()), static_cast<std::streamsize>(frames * sizeof(float)));
    if (!in || header.magic != kMagic || header.key != key || header.frames != frames ||
        header.checksum != checksum(samples)) {
        return std::nullopt;
    }
    return samples;
}

void ClipCache::write(std::string_view name, uint64_t key, const std::vector<float>& samples) {
    if (dir_.empty()) return;
    std::error_code error;
    std::filesystem::create_directories(dir_, error);
    if (error) return note_failure(error.message());
    const std::filesystem::path file = entry_path(name, key);
    // Unique to this process, so that two games starting at once never write into one temporary file.
    std::filesystem::path temporary = file;
    // Added to the entry's own path, so that both lie in one folder and the rename needs no
    // copying; the ending also keeps remove_older from taking the file for an entry.
    temporary += ".tmp" + std::to_string(static_cast<long>(::getpid()));
    const Header header{kMagic, key, samples.size(), checksum(samples)};
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(&header), sizeof header);
        out.write(reinterpret_cast<const char*>(samples.data()),
                  static_cast<std::streamsize>(samples.size() * sizeof(float)));
        // Closing flushes the buffer, so a full disk may show only here; `out` has to be tested
        // after it.
        out.close();
        if (!out) {
            std::filesystem::remove(temporary, error);
            return note_failure("can't write " + temporary.string());
        }
    }
    std::filesystem::rename(temporary, file, error);
    if (error) {
        std::filesystem::remove(temporary, error);
        return note_failure(error.message());
    }
    remove_older(name, file);
}

void ClipCache::remove_older(std::string_view name, const std::filesystem::path& kept) const {
    const std::string prefix = file_stem(name) + "-";
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(dir_, error)) {
        const std::string file = entry.path().filename().string();
        // A stem holds no '-', so the prefix `hit-` can't match an entry of `hit_big`; the length
        // leaves room for exactly the 16 digits of a key.
        const bool same_clip = file.size() == prefix.size() + 16 + std::strlen(kExtension) &&
                               file.starts_with(prefix) && file.ends_with(kExtension);
        if (same_clip && entry.path() != kept) std::filesystem::remove(entry.path(), error);
    }
}

void ClipCache::note_failure(const std::string& why) {
    if (!noted_failure_) log_.info("Rendered sounds are not kept in " + dir_.string() + ": " + why);
    noted_failure_ = true;
}

}  // namespace astral
