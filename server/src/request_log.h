#pragma once
// One line per request: when, method, path, status and how long it took. Bodies and queries (which carry
// player names) are never logged, and bytes a client could use to forge lines or drive a terminal are
// escaped.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace astral::scores {

/// Receives finished log lines (without the line end); may be called from several threads at once.
using LogSink = std::function<void(const std::string& line)>;

/// Writes each line to standard error, one whole line at a time.
LogSink stderr_log_sink();

/// "2024-05-01T10:00:00.123Z GET /GetHighscore.php 200 0.42ms"
std::string format_request_line(std::int64_t now_ms, std::string_view method, std::string_view path,
                                int status, double duration_ms);

}  // namespace astral::scores
