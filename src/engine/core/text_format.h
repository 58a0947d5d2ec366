#pragma once
// Numbers shown as text: integers in plain decimal; floats in their shortest general form with up to 7
// significant digits and no trailing zeros (0.3f * 100 -> "30", 0.125f * 100 -> "12.5").

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace astral {

std::string format_int(int64_t value);
std::string format_float(float value);

/// A decimal integer that fits in 32 signed bits, with an optional sign and white space around it.
std::optional<int32_t> parse_int32(std::string_view text);

}  // namespace astral
