#include "form_fields.h"

#include <charconv>
#include <cstdint>
#include <iterator>
#include <limits>

namespace astral::scores {
namespace {

std::string range_reason(const std::string& name, std::int32_t min, std::int32_t max) {
    if (max == std::numeric_limits<std::int32_t>::max())
        return name + " must be at least " + std::to_string(min);
    return name + " must be " + std::to_string(min) + " to " + std::to_string(max);
}

int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::optional<std::string> url_decode(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '+') {
            out += ' ';
        } else if (text[i] != '%') {
            out += text[i];
        } else {
            int high = i + 2 < text.size() ? hex_digit(text[i + 1]) : -1;
            int low = high >= 0 ? hex_digit(text[i + 2]) : -1;
            if (low < 0) return std::nullopt;
            out += static_cast<char>(high * 16 + low);
            i += 2;
        }
    }
    return out;
}

}  // namespace

std::optional<FormFields> parse_form_body(std::string_view body) {
    FormFields fields;
    while (!body.empty()) {
        std::size_t end = body.find('&');
        std::string_view pair = body.substr(0, end);
        body.remove_prefix(end == std::string_view::npos ? body.size() : end + 1);
        if (pair.empty()) continue;
        std::size_t equals = pair.find('=');
        std::optional<std::string> name = url_decode(pair.substr(0, equals));
        std::optional<std::string> value =
            url_decode(equals == std::string_view::npos ? std::string_view() : pair.substr(equals + 1));
        if (!name || !value) return std::nullopt;
        fields.emplace(std::move(*name), std::move(*value));
    }
    return fields;
}

FieldValue<std::string> single_field(const FormFields& fields, const std::string& name) {
    auto [first, last] = fields.equal_range(name);
    if (first == last) return {{}, "missing field " + name};
    if (std::next(first) != last) return {{}, "field " + name + " given more than once"};
    return {first->second, {}};
}

FieldValue<std::int32_t> int32_field(const FormFields& fields, const std::string& name, std::int32_t min,
                                     std::int32_t max) {
    FieldValue<std::string> text = single_field(fields, name);
    if (!text.ok()) return {0, text.error};
    std::int32_t value = 0;
    const char* end = text.value.data() + text.value.size();
    auto [stop, code] = std::from_chars(text.value.data(), end, value);
    if (text.value.empty() || code != std::errc() || stop != end)
        return {0, name + " must be a 32-bit integer"};
    if (value < min || value > max) return {0, range_reason(name, min, max)};
    return {value, {}};
}

}  // namespace astral::scores
