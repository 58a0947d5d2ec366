/*
 * Scans the received bytes from the start on each call, keeping no state in between, and answers
 * at the first blank line or the first limit passed. Once the head has ended, the body length it
 * declares is compared with the bytes that follow. A length that cannot be used becomes SIZE_MAX,
 * which is over the body limit and so ends the wait.
 */
#include "request_framing.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdint>

namespace astral::scores {
namespace {

bool same_name(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r'))
        text.remove_suffix(1);
    return text;
}

/// The body length the head declares: 0 without one, SIZE_MAX for one that cannot be read or is chunked.
std::size_t declared_body(std::string_view head) {
    std::size_t length = 0;
    // Starting at the first line end keeps the request line from being read as a header.
    for (std::size_t at = head.find('\n'); at != std::string_view::npos && at + 1 < head.size();) {
        std::size_t end = std::min(head.find('\n', at + 1), head.size());
        std::string_view line = head.substr(at + 1, end - at - 1);
        at = end < head.size() ? end : std::string_view::npos;
        std::size_t colon = line.find(':');
        if (colon == std::string_view::npos) continue;
        std::string_view name = line.substr(0, colon), value = trimmed(line.substr(colon + 1));
        if (same_name(name, "Transfer-Encoding")) return SIZE_MAX;
        if (!same_name(name, "Content-Length")) continue;
        // An unsigned from_chars takes no sign and reports overflow; the stop check rejects
        // trailing text, as in "12a".
        auto [stop, code] = std::from_chars(value.data(), value.data() + value.size(), length);
        if (code != std::errc() || stop != value.data() + value.size()) return SIZE_MAX;
    }
    return length;
}

}  // namespace

bool request_is_whole(std::string_view received, const FramingLimits& limits) {
    std::size_t lines = 0;
    std::size_t line_start = 0;
    for (std::size_t i = 0; i < received.size(); ++i) {
        if (i >= limits.max_head_bytes) return true;
        if (received[i] != '\n') continue;
        std::string_view line = received.substr(line_start, i - line_start);
        if (line.empty() || line == "\r") {
            std::size_t body = declared_body(received.substr(0, i));
            // The limit is tested first, so SIZE_MAX counts as whole. With 5 bytes declared and 3
            // after the blank line, the answer is false.
            return body > limits.max_body_bytes || received.size() - (i + 1) >= body;
        }
        // With the default of 64, the 66th non-blank line ends the scan.
        if (++lines > limits.max_header_lines + 1) return true;  // + the request line
        line_start = i + 1;
    }
    return received.size() >= limits.max_head_bytes;
}

}  // namespace astral::scores
