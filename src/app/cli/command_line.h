#pragma once
// The command line of `astral`.

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace astral {

struct Options {
    bool headless = false;
    bool autopilot = false;
    bool summary = false;
    bool help = false;
    bool bench_draw = false;  ///< draw the built-in benchmark scene and print frame times
    float seconds = 0;  ///< game seconds of a headless run; 0: until the game quits
    int fps = 60;        ///< frames per second of game time, headless and desktop alike
    int frames = 0;      ///< frames to draw before --screenshot or for --bench-draw; 0: their defaults
    uint64_t seed = 1;
    std::string scores_url;
    std::string input_file;
    std::string scene_file;
    std::string log_level = "info";
    std::string screenshot_file;
    std::string record_file;
    std::optional<std::string> check_content;  ///< directory, empty for the default
    std::string dump_template;
    std::string render_audio_file;
    std::string content_dir = "content";
    bool content_given = false;  ///< --content named the folder (else it is looked for)
    std::string settings_file;   ///< --settings-file: the options file (default: in the user's data folder)
    std::vector<std::pair<std::string, std::string>> settings;  ///< --set KEY=VALUE, in order
};

/// Parses argv; on a mistake returns an error text.
std::optional<std::string> parse_options(const std::vector<std::string>& args, Options& out);
std::string usage();

}  // namespace astral
