/*
 * Reads input scripts from text and writes their lines back as text. parse_input_script cuts the
 * text into lines and gives each one with content to parse_line, which looks the action up in a
 * table, checks the number of arguments and lets read_arguments fill a ScriptLine. Errors gather
 * with their line numbers, and a single one makes the whole script fail. The lines that remain are
 * ordered by time. format_script_line goes the other way and has to use the same action words as
 * the table.
 */
#include "app/script/input_script.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <map>
#include <type_traits>

#include "engine/core/number_text.h"

namespace astral {
namespace {

using Kind = InputEvent::Kind;
using Action = ScriptLine::Action;

// The whole text must be the number: "12px" fails, and so does a whole number too large for its
// type. Infinities and NaN are refused because times and positions are compared and computed with.
template <class T>
bool read_number(std::string_view text, T& out) {
    if constexpr (std::is_floating_point_v<T>) {
        return parse_number(text, out) && std::isfinite(out);
    } else {
        auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
        return ec == std::errc() && end == text.data() + text.size();
    }
}

// The words are views into the given text, so that text must outlive them. parse_line also uses
// this to find where a word stands in its line.
std::vector<std::string_view> split_words(std::string_view text) {
    std::vector<std::string_view> words;
    size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
        size_t start = i;
        while (i < text.size() && text[i] != ' ' && text[i] != '\t') ++i;
        // Blanks at the end of the text leave an empty stretch here, which is no word.
        if (i > start) words.push_back(text.substr(start, i - start));
    }
    return words;
}

/// The text after a `#` that starts a word is a comment.
std::string_view strip_comment(std::string_view text) {
    for (size_t i = 0; i < text.size(); ++i) {
        // A # inside a word stays: "Fire#2" is kept whole, while "Fire # now" is cut to "Fire ".
        if (text[i] == '#' && (i == 0 || text[i - 1] == ' ' || text[i - 1] == '\t')) return text.substr(0, i);
    }
    return text;
}

// One row of the action table. For actions other than input and tap the kind is a filler, since
// what they do is told by the action alone.
struct ActionSyntax {
    Action action;
    Kind kind;
    const char* arguments;  ///< for messages; also tells how many words follow
    size_t min_args, max_args;
};

// Built at the first call and kept. The word "type" is not in it, because its text must be taken
// from the raw line before words and comments are split off. A new action needs a row here, a case
// in read_arguments if it takes arguments, and its word in the formatting functions.
const std::map<std::string_view, ActionSyntax>& actions() {
    static const std::map<std::string_view, ActionSyntax> table = {
        {"press", {Action::input, Kind::press, "NAME", 1, 1}},
        {"release", {Action::input, Kind::release, "NAME", 1, 1}},
        {"tap", {Action::tap, Kind::press, "NAME", 1, 1}},
        {"axis", {Action::input, Kind::axis, "NAME VALUE", 2, 2}},
        {"touch-down", {Action::input, Kind::touch_down, "X Y [ID]", 2, 3}},
        {"touch-move", {Action::input, Kind::touch_move, "X Y [ID]", 2, 3}},
        {"touch-up", {Action::input, Kind::touch_up, "[ID]", 0, 1}},
        {"touch-cancel", {Action::input, Kind::touch_cancel, "[ID]", 0, 1}},
        {"backspace", {Action::input, Kind::backspace, "", 0, 0}},
        {"focus-out", {Action::input, Kind::focus_out, "", 0, 0}},
        {"focus-in", {Action::input, Kind::focus_in, "", 0, 0}},
        {"click", {Action::click, Kind::press, "PATH", 1, 1}},
        {"wait-frames", {Action::wait_frames, Kind::press, "N", 1, 1}},
        {"screen", {Action::screen, Kind::press, "WIDTH HEIGHT", 2, 2}},
        {"end", {Action::end, Kind::press, "", 0, 0}},
    };
    return table;
}

/// Fills `line` from the words after the action; returns an error text or an empty string.
std::string read_arguments(const ActionSyntax& syntax, const std::vector<std::string_view>& args, ScriptLine& line) {
    InputEvent& e = line.event;
    e.kind = syntax.kind;
    switch (syntax.action) {
        case Action::tap:
        case Action::click:
            (syntax.action == Action::tap ? e.name : line.path) = std::string(args[0]);
            return {};
        case Action::wait_frames:
            // Zero is refused as well as a negative count: a wait of no frames would say nothing.
            return read_number(args[0], line.count) && line.count > 0 ? "" : "wait-frames takes a positive whole number";
        case Action::screen:
            return read_number(args[0], line.width) && read_number(args[1], line.height) && line.width > 0 &&
                           line.height > 0
                       ? ""
                       : "screen takes a width and a height in pixels";
        case Action::end:
            return {};
        case Action::input:
            break;
    }
    switch (syntax.kind) {
        case Kind::press:
        case Kind::release:
            e.name = std::string(args[0]);
            return {};
        case Kind::axis:
            e.name = std::string(args[0]);
            return read_number(args[1], e.value) ? "" : "axis takes a name and a number";
        case Kind::touch_down:
        case Kind::touch_move:
            if (!read_number(args[0], e.position.x) || !read_number(args[1], e.position.y))
                return "touch positions are two numbers (screen pixels)";
            // With two arguments the id keeps the default of the event.
            if (args.size() > 2 && !read_number(args[2], e.touch_id)) return "a touch id is a whole number";
            return {};
        case Kind::touch_up:
        case Kind::touch_cancel:
            if (!args.empty() && !read_number(args[0], e.touch_id)) return "a touch id is a whole number";
            return {};
        // Backspace and the focus events take no arguments; their kind was set above.
        default:
            return {};
    }
}

// Returns the line, or nothing after adding one message that begins with the line number, such as
// "12: unknown action 'jump'".
std::optional<ScriptLine> parse_line(std::string_view raw, int number, std::vector<std::string>& errors) {
    auto fail = [&](const std::string& message) -> std::optional<ScriptLine> {
        errors.push_back(std::to_string(number) + ": " + message);
        return std::nullopt;
    };
    std::vector<std::string_view> words = split_words(raw);
    if (words.size() < 2) return fail("expected TIME ACTION ARGS");
    ScriptLine line;
    line.source_line = number;
    if (!read_number(words[0], line.time) || line.time < 0) return fail("the time '" + std::string(words[0]) + "' is not a number of game seconds");
    if (words[1] == "type") {
        // The text runs to the end of the line, comments and spaces included.
        size_t start = static_cast<size_t>(words[1].data() - raw.data()) + words[1].size() + 1;
        // The text starts one character after the word, so further blanks belong to it. In "2.5
        // type  a # b" the word begins at 4, start is 9, and the text is " a # b" with its leading
        // blank. "2.5 type" has length 8 and fails.
        if (start >= raw.size()) return fail("type takes a text");
        line.event.kind = Kind::text;
        line.event.text = std::string(raw.substr(start));
        return line;
    }
    words = split_words(strip_comment(raw));
    auto it = actions().find(words[1]);
    if (it == actions().end()) return fail("unknown action '" + std::string(words[1]) + "'");
    const ActionSyntax& syntax = it->second;
    std::vector<std::string_view> args(words.begin() + 2, words.end());
    line.action = syntax.action;
    if (args.size() < syntax.min_args || args.size() > syntax.max_args) {
        // An action with an empty argument text gives a message such as "backspace takes nothing
        // more".
        return fail(std::string(words[1]) + " takes " + (*syntax.arguments ? syntax.arguments : "nothing more"));
    }
    if (std::string message = read_arguments(syntax, args, line); !message.empty()) return fail(message);
    return line;
}

// Id 0 is left out, so "touch-up" stands for finger 0 and "touch-up 2" for finger 2.
std::string touch_id_suffix(int id) {
    std::string suffix;
    if (id != 0) suffix.append(" ").append(std::to_string(id));  // appended: GCC 12 warns falsely on " " + text
    return suffix;
}

// Has to write the words and the argument order that read_arguments takes, or a recording would
// not read back.
std::string format_event(const InputEvent& e) {
    switch (e.kind) {
        case Kind::press: return "press " + e.name;
        case Kind::release: return "release " + e.name;
        case Kind::axis: return "axis " + e.name + " " + format_number(e.value);
        case Kind::touch_down:
        case Kind::touch_move:
            return std::string(e.kind == Kind::touch_down ? "touch-down " : "touch-move ") +
                   format_number(e.position.x) + " " + format_number(e.position.y) +
                   touch_id_suffix(e.touch_id);
        case Kind::touch_up: return "touch-up" + touch_id_suffix(e.touch_id);
        case Kind::touch_cancel: return "touch-cancel" + touch_id_suffix(e.touch_id);
        case Kind::text: return "type " + e.text;
        case Kind::backspace: return "backspace";
        case Kind::focus_out:
            return "focus-out";
        case Kind::focus_in:
            return "focus-in";
    }
    return {};
}

}  // namespace

std::optional<InputScript> parse_input_script(std::string_view text, std::vector<std::string>& errors) {
    InputScript script;
    // The caller's list may already hold messages; comparing with its size at the start counts
    // just those added here.
    size_t error_count = errors.size();
    constexpr std::string_view kByteOrderMark =
        "\xEF\xBB\xBF";  // editors on some systems begin UTF-8 with it
    // Left in place, the mark would stick to the first word, and a leading time or # would not be
    // recognised.
    if (text.substr(0, kByteOrderMark.size()) == kByteOrderMark) text.remove_prefix(kByteOrderMark.size());
    int number = 0;
    while (!text.empty()) {
        size_t newline = text.find('\n');
        // On a last line without a newline, find returns npos and substr takes the whole rest.
        std::string_view raw = text.substr(0, newline);
        text = newline == std::string_view::npos ? std::string_view{} : text.substr(newline + 1);
        // Counted before blank and comment lines are skipped, so messages give the line number an
        // editor shows.
        ++number;
        // Files with CRLF line ends would otherwise carry the return into the last word or into
        // typed text.
        if (!raw.empty() && raw.back() == '\r') raw.remove_suffix(1);
        std::vector<std::string_view> words = split_words(raw);
        if (words.empty() || words[0][0] == '#') continue;
        // A bad line does not stop the loop, so one pass reports the errors of the whole script.
        if (std::optional<ScriptLine> line = parse_line(raw, number, errors)) script.lines.push_back(std::move(*line));
    }
    if (errors.size() != error_count) return std::nullopt;
    // Lines may stand in the file in any order of time. The sort must be stable: lines with one
    // time keep their file order, and a wait-frames line has to stay between the events it
    // separates.
    std::stable_sort(script.lines.begin(), script.lines.end(),
                     [](const ScriptLine& a, const ScriptLine& b) { return a.time < b.time; });
    return script;
}

// Gives the line without its newline, which the caller adds. A tap is written as a tap, not as a
// press and a release.
std::string format_script_line(const ScriptLine& line) {
    std::string time = format_number(line.time) + " ";
    switch (line.action) {
        case Action::input: return time + format_event(line.event);
        case Action::tap: return time + "tap " + line.event.name;
        case Action::click: return time + "click " + line.path;
        case Action::wait_frames: return time + "wait-frames " + std::to_string(line.count);
        case Action::screen: return time + "screen " + std::to_string(line.width) + " " + std::to_string(line.height);
        case Action::end: return time + "end";
    }
    return time;
}

}  // namespace astral
