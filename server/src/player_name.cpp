#include "player_name.h"

#include <cstdint>

namespace astral::scores {
namespace {

constexpr char32_t INVALID = 0xFFFFFFFF;

/// The multi-byte forms: lead-byte mask and pattern, the value bits it carries, its continuation bytes and
/// the smallest value it may encode (anything below is an overlong form).
struct Utf8Form {
    std::uint8_t mask, pattern, value_bits;
    int continuation_bytes;
    char32_t smallest;
};
constexpr Utf8Form UTF8_FORMS[] = {
    {0xE0, 0xC0, 0x1F, 1, 0x80},
    {0xF0, 0xE0, 0x0F, 2, 0x800},
    {0xF8, 0xF0, 0x07, 3, 0x10000},
};

/// Decodes one UTF-8 sequence at `at` and moves past it; INVALID for overlong forms, surrogates,
/// values past U+10FFFF and truncated or malformed sequences.
char32_t next_code_point(std::string_view text, std::size_t& at) {
    auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(text[i]); };
    std::uint8_t lead = byte(at++);
    if (lead < 0x80) return lead;
    for (const Utf8Form& form : UTF8_FORMS) {
        if ((lead & form.mask) != form.pattern) continue;
        char32_t value = lead & form.value_bits;
        for (int i = 0; i < form.continuation_bytes; ++i, ++at) {
            if (at >= text.size() || (byte(at) & 0xC0) != 0x80) return INVALID;
            value = (value << 6) | (byte(at) & 0x3F);
        }
        bool surrogate = value >= 0xD800 && value <= 0xDFFF;
        return value < form.smallest || surrogate || value > 0x10FFFF ? INVALID : value;
    }
    return INVALID;
}

bool is_control_or_separator(char32_t c) {
    bool c0_or_delete = c < 0x20 || c == 0x7F;
    bool c1 = c >= 0x80 && c <= 0x9F;
    bool line_or_paragraph_separator = c == 0x2028 || c == 0x2029;
    return c0_or_delete || c1 || line_or_paragraph_separator;
}

}  // namespace

std::optional<std::string> check_player_name(std::string_view name) {
    std::size_t characters = 0;
    for (std::size_t at = 0; at < name.size(); ++characters) {
        char32_t c = next_code_point(name, at);
        if (c == INVALID) return "name must be valid UTF-8";
        if (is_control_or_separator(c)) return "name must not contain control characters";
    }
    if (characters < 1 || characters > MAX_NAME_CHARACTERS)
        return "name must be 1 to " + std::to_string(MAX_NAME_CHARACTERS) + " characters";
    return std::nullopt;
}

}  // namespace astral::scores
