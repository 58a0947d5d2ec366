/*
 * Counts each line, then keeps and prints it as two independent choices, so a line below the print
 * level can still be found later.
 */
#include "engine/core/log.h"

namespace astral {

void Log::write(LogLevel level, std::string_view text) {
    // Off is a threshold, not a kind of line; its value 3 would index past the three counters.
    if (level == LogLevel::off) return;
    ++counts_[static_cast<int>(level)];
    if (keep_lines_) lines_.push_back({level, std::string(text)});
    if (stream_ && level >= print_level_) {
        // The precision bounds the output, since a string_view need not end in a null character.
        std::fprintf(stream_, "[%s] %.*s\n", level_name(level), static_cast<int>(text.size()), text.data());
    }
}

bool Log::contains(LogLevel level, std::string_view text) const {
    for (const LogLine& line : lines_) {
        if (line.level == level && line.text == text) return true;
    }
    return false;
}

const char* Log::level_name(LogLevel level) {
    switch (level) {
        case LogLevel::info: return "info";
        case LogLevel::warning: return "warning";
        case LogLevel::error: return "error";
        case LogLevel::off: return "off";
    }
    return "?";
}

bool Log::parse_level(std::string_view name, LogLevel& out) {
    for (LogLevel level : {LogLevel::info, LogLevel::warning, LogLevel::error, LogLevel::off}) {
        if (name == level_name(level)) {
            out = level;
            return true;
        }
    }
    return false;
}

}  // namespace astral
