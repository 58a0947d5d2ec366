/*
 * Reduces a content folder to one short string by listing its regular files, sorting their
 * relative paths and running each path and its bytes through a single hash that carries on from
 * file to file. Renaming a file therefore changes the input to the hash just as editing it does.
 */
#include "app/session/build_identity.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <vector>

namespace astral {
namespace {

constexpr uint64_t FNV_OFFSET = 14695981039346656037ull;
constexpr uint64_t FNV_PRIME = 1099511628211ull;

void hash_bytes(uint64_t& hash, const char* data, size_t size) {
    for (size_t i = 0; i < size; ++i) {
        // Without the cast, a byte of 0x80 or more would be sign-extended where char is signed and
        // give another hash there.
        hash ^= static_cast<unsigned char>(data[i]);
        hash *= FNV_PRIME;
    }
}

}  // namespace

std::string build_identity(const std::string& content_dir) {
    namespace fs = std::filesystem;
    std::error_code error;
    std::vector<std::string> files;
    for (fs::recursive_directory_iterator it(content_dir, error), end; !error && it != end;
         it.increment(error))
        if (it->is_regular_file()) files.push_back(fs::relative(it->path(), content_dir).generic_string());
    if (error || files.empty()) return "";
    // Directory iteration has no specified order, and the hash depends on order.
    std::sort(files.begin(), files.end());
    uint64_t hash = FNV_OFFSET;
    std::vector<char> buffer(64 * 1024);
    for (const std::string& name : files) {
        hash_bytes(hash, name.c_str(), name.size() + 1);  // the terminator keeps path and bytes apart
        std::ifstream file(fs::path(content_dir) / name, std::ios::binary);
        // The last, short block fails the read but still has a count: 70,000 bytes arrive as
        // 65,536 and then 4,464.
        while (file.read(buffer.data(), static_cast<std::streamsize>(buffer.size())) || file.gcount() > 0)
            hash_bytes(hash, buffer.data(), static_cast<size_t>(file.gcount()));
    }
    char hex[17];
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(hash));
    return std::string(ASTRAL_VERSION) + "-" + hex;
}

}  // namespace astral
