/*
 * Turns numbers into display text and parses 32-bit integers strictly: anything left over after
 * the digits gives nullopt, not a partial value.
 */
#include "engine/core/text_format.h"

#include <cctype>
#include <charconv>
#include <cstdio>

namespace astral {

std::string format_int(int64_t value) { return std::to_string(value); }

std::string format_float(float value) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.7g", static_cast<double>(value));
    std::string text = buffer;
    // Negative zero prints as "-0"; a tiny negative such as -1e-10 keeps its sign.
    if (text == "-0") text = "0";
    return text;
}

std::optional<int32_t> parse_int32(std::string_view text) {
    auto is_space = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
    while (!text.empty() && is_space(text.front())) text.remove_prefix(1);
    while (!text.empty() && is_space(text.back())) text.remove_suffix(1);
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    if (text.empty()) return std::nullopt;
    // Held in 64 bits because the magnitude of -2147483648 does not fit in int32_t.
    int64_t magnitude = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), magnitude);
    // from_chars takes a minus of its own, so "--5" arrives here as -5 and is refused.
    if (ec != std::errc() || end != text.data() + text.size() || magnitude < 0) return std::nullopt;
    int64_t value = negative ? -magnitude : magnitude;
    if (value < INT32_MIN || value > INT32_MAX) return std::nullopt;
    return static_cast<int32_t>(value);
}

}  // namespace astral
