#pragma once
// Input scripts: text files of lines `TIME ACTION ARGS`, TIME in game seconds. They drive the headless runner and
// the desktop front end, and the recorder writes what a player did in the same form. The format is described in
// the README ("Input scripts").

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/input/input.h"

namespace astral {

struct ScriptLine {
    enum class Action {
        input,        ///< an input-model event (press, release, axis, touches, type, backspace)
        tap,          ///< press now, release one frame later
        click,        ///< click the UI button at an object path
        wait_frames,  ///< the following lines wait this many more frames (game time may stand still)
        screen,       ///< the screen size in pixels
        end,          ///< the session ends here
    };
    double time = 0;
    Action action = Action::input;
    InputEvent event;  ///< input; tap uses its name
    std::string path;  ///< click
    int count = 0;     ///< wait_frames
    int width = 0, height = 0;
    int source_line = 0;
};

struct InputScript {
    std::vector<ScriptLine> lines;  ///< in time order; lines of one time keep their order in the file
};

/// Parses a script; on mistakes returns nullopt and appends one "LINE: message" text per mistake to `errors`.
std::optional<InputScript> parse_input_script(std::string_view text, std::vector<std::string>& errors);
/// One line of the script format, without the newline; parse_input_script reads it back to the same line.
std::string format_script_line(const ScriptLine& line);

}  // namespace astral
