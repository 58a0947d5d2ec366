/*
 * Finds the content folder by trying a list of places in order and storing the first that holds a
 * scene file in the options.
 */
#include "app/cli/content_location.h"

#include <filesystem>
#include <system_error>

namespace astral {
namespace {

namespace fs = std::filesystem;

#ifndef ASTRAL_DATA_DIR
// The build may define its own installed data folder; this is the fallback.
#define ASTRAL_DATA_DIR "/usr/local/share/astral-vanguard"
#endif

bool holds_scene(const fs::path& dir) {
    // With an error code, a folder that cannot be examined counts as having no scene instead of
    // throwing.
    std::error_code error;
    return fs::is_regular_file(dir / "scene.yaml", error);
}

}  // namespace

std::vector<std::string> content_candidates(const std::string& executable) {
    std::vector<std::string> dirs = {"content"};
    if (!executable.empty()) {
        // For /p/build/release/astral this tries /p/build/release/content, /p/build/content and
        // /p/content.
        fs::path folder = fs::path(executable).parent_path();
        // Next to the executable, then up from a build folder (build/release/astral -> content).
        for (int up = 0; up < 3 && !folder.empty(); ++up, folder = folder.parent_path()) {
            dirs.push_back((folder / "content").string());
            // The root is its own parent, so without this it would be listed again.
            if (folder == folder.parent_path()) break;
        }
    }
    dirs.push_back((fs::path(ASTRAL_DATA_DIR) / "content").string());
    return dirs;
}

std::optional<std::string> locate_content(Options& options, const std::vector<std::string>& candidates) {
    if (options.content_given) return std::nullopt;  // the loader says what is wrong with a folder asked for
    for (const std::string& dir : candidates) {
        if (!holds_scene(dir)) continue;
        options.content_dir = dir;
        return std::nullopt;
    }
    std::string message = "cannot find the game's content (a folder with scene.yaml); looked in:\n";
    for (const std::string& dir : candidates) message += "  " + dir + "\n";
    return message + "Start astral from the project folder, or point to the content with --content DIR.";
}

std::string executable_path(const char* argv0) {
    std::error_code error;
    // Reading the link gives the real path even when argv[0] is a bare name found through PATH.
    fs::path self = fs::read_symlink("/proc/self/exe", error);  // Linux; elsewhere argv[0] serves
    if (!error) return self.string();
    return argv0 ? std::string(argv0) : std::string();
}

}  // namespace astral
