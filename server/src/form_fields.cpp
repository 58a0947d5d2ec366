/*
 * Splits a URL-encoded body into fields, then reads them one at a time under strict rules. Repeats
 * survive parsing, so the single-value lookup can refuse them, and the integer reader builds on
 * that lookup. Failures come back as a reason, not an exception.
 */
#include "form_fields.h"

#include <httplib.h>

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <iterator>
#include <limits>

namespace astral::scores {
namespace {

std::string range_reason(const std::string& name, std::int32_t min, std::int32_t max) {
    // With no real upper bound, naming 2147483647 would not help a client, so only the minimum is
    // given.
    if (max == std::numeric_limits<std::int32_t>::max())
        return name + " must be at least " + std::to_string(min);
    return name + " must be " + std::to_string(min) + " to " + std::to_string(max);
}

}  // namespace

FormFields parse_form_fields(std::string_view encoded) {
    FormFields fields;
    while (!encoded.empty()) {
        std::size_t end = std::min(encoded.find('&'), encoded.size());
        std::string_view pair = encoded.substr(0, end);
        encoded.remove_prefix(std::min(end + 1, encoded.size()));
        if (pair.empty()) continue;
        std::size_t equals = std::min(pair.find('='), pair.size());
        std::string_view value = equals < pair.size() ? pair.substr(equals + 1) : std::string_view();
        // Decoding comes after splitting, so an encoded %26 or %3D stays part of its name or value
        // instead of separating fields.
        fields.emplace(httplib::detail::decode_url(std::string(pair.substr(0, equals)), true),
                       httplib::detail::decode_url(std::string(value), true));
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
    // The whole text must be consumed: "12x" stops early, "+5" and " 5" do not parse, and
    // 2147483648 sets an out-of-range code.
    if (text.value.empty() || code != std::errc() || stop != end)
        return {0, name + " must be a 32-bit integer"};
    if (value < min || value > max) return {0, range_reason(name, min, max)};
    return {value, {}};
}

}  // namespace astral::scores
