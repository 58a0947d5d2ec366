#pragma once
// The world's log: information, warning and error lines to standard error and to a sink that tests read.

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace astral {

enum class LogLevel { info = 0, warning = 1, error = 2, off = 3 };

struct LogLine {
    LogLevel level;
    std::string text;
};

class Log {
public:
    void info(std::string_view text) { write(LogLevel::info, text); }
    void warning(std::string_view text) { write(LogLevel::warning, text); }
    void error(std::string_view text) { write(LogLevel::error, text); }
    void write(LogLevel level, std::string_view text);

    /// Lines below this level are not printed (they are still kept and counted).
    void set_print_level(LogLevel level) { print_level_ = level; }
    /// Where printed lines go; standard error by default, nullptr prints nothing.
    void set_stream(std::FILE* stream) { stream_ = stream; }
    /// Lines are kept in memory for tests and the summary only while this is on (the default).
    void set_keep_lines(bool keep) { keep_lines_ = keep; }

    const std::vector<LogLine>& lines() const { return lines_; }
    void clear() { lines_.clear(); }
    size_t count(LogLevel level) const { return counts_[static_cast<int>(level)]; }
    /// True when a kept line of `level` has exactly this text.
    bool contains(LogLevel level, std::string_view text) const;

    static const char* level_name(LogLevel level);
    static bool parse_level(std::string_view name, LogLevel& out);

private:
    std::vector<LogLine> lines_;
    size_t counts_[3] = {0, 0, 0};
    LogLevel print_level_ = LogLevel::info;
    std::FILE* stream_ = stderr;
    bool keep_lines_ = true;
};

}  // namespace astral
