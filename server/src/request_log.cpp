#include "request_log.h"

#include <cstdio>
#include <ctime>

namespace astral::scores {
namespace {

std::string utc_timestamp(std::int64_t now_ms) {
    std::time_t seconds = static_cast<std::time_t>(now_ms / 1000);
    std::tm parts{};
    gmtime_r(&seconds, &parts);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &parts);
    char line[40];
    std::snprintf(line, sizeof line, "%s.%03dZ", text, static_cast<int>(now_ms % 1000));
    return line;
}

/// Printable ASCII stays; everything else (controls, spaces, bytes past ASCII) becomes %XX.
std::string escaped(std::string_view text) {
    std::string out;
    for (char c : text) {
        auto byte = static_cast<unsigned char>(c);
        if (byte > 0x20 && byte < 0x7F && byte != '%') {
            out += c;
        } else {
            char code[4];
            std::snprintf(code, sizeof code, "%%%02X", byte);
            out += code;
        }
    }
    return out;
}

}  // namespace

LogSink stderr_log_sink() {
    // One stdio call per line: stdio locks the stream for it, so lines from several threads never mix.
    return [](const std::string& line) { std::fprintf(stderr, "%s\n", line.c_str()); };
}

std::string format_request_line(std::int64_t now_ms, std::string_view method, std::string_view path,
                                int status, double duration_ms) {
    char tail[48];
    std::snprintf(tail, sizeof tail, " %d %.2fms", status, duration_ms);
    return utc_timestamp(now_ms) + " " + escaped(method) + " " + escaped(path) + tail;
}

}  // namespace astral::scores
