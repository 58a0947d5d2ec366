/*
 * Reads the options from a file and writes them back through a temporary one. Loading empties the
 * values first and fills them only after the whole text has parsed, so a refused file leaves none
 * of its values behind. Writing replaces the target only once the new text is out.
 */
#include "engine/core/file_settings_store.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

#include "engine/core/log.h"

namespace astral {
namespace {

constexpr std::uintmax_t kLargestSettingsFile =
    64 * 1024;  ///< far above any real file: a wrong file is refused

}  // namespace

void FileSettingsStore::load(Log& log) {
    replace({});
    std::error_code error;
    if (!std::filesystem::exists(path_, error)) return;
    auto refuse = [&](const std::string& why) {
        log.warning("The options file '" + path_ + "' " + why + "; using the default options.");
    };
    if (!std::filesystem::is_regular_file(path_, error)) return refuse("is not a file");
    // On failure file_size returns the largest uintmax_t, so error decides which message is given.
    std::uintmax_t size = std::filesystem::file_size(path_, error);
    if (error || size > kLargestSettingsFile) return refuse(error ? "cannot be read" : "is too large");
    std::ifstream file(path_, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    // An empty file sets the fail state of text, not of file, so it still reaches parse.
    if (!file) return refuse("cannot be read");
    int bad_line = 0;
    std::optional<Values> values = parse(text.str(), bad_line);
    if (!values) return refuse("is damaged at line " + std::to_string(bad_line));
    replace(std::move(*values));
}

bool FileSettingsStore::write(Log& log) {
    std::filesystem::path target(path_);
    std::filesystem::path temporary = target;
    temporary += ".new";
    std::error_code error;
    if (std::filesystem::exists(target, error) && !std::filesystem::is_regular_file(target, error)) {
        // Replacing it would replace a device or a folder (--settings-file /dev/null): it is left alone.
        log.error("The options file '" + path_ + "' is not a file; the options are not kept.");
        return false;
    }
    if (target.has_parent_path()) std::filesystem::create_directories(target.parent_path(), error);
    {
        std::ofstream file(temporary, std::ios::binary | std::ios::trunc);
        file << format(values());
        // Flushing makes a failed write show in the stream state before the old file is replaced.
        file.flush();
        if (!file) {
            log.error("Cannot write the options file '" + temporary.string() + "'.");
            return false;
        }
    }
    std::filesystem::rename(temporary, target, error);
    if (error) {
        // The message is built before the remove below, which overwrites error.
        log.error("Cannot replace the options file '" + path_ + "': " + error.message() + ".");
        std::filesystem::remove(temporary, error);
        return false;
    }
    return true;
}

}  // namespace astral
