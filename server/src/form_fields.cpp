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

}  // namespace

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
