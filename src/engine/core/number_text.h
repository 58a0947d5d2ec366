#pragma once
// Floating-point numbers to and from text, the same on every toolchain (the web build's standard library has
// no floating-point std::from_chars / std::to_chars). The text is what std::to_chars gives: the fewest digits
// that read back to the same number, plain or in e-notation, whichever is shorter ("0.1", "100", "1e+10",
// "-2.5e-07").

#include <string>
#include <string_view>

namespace astral {

/// The shortest text that reads back to exactly `value`; "inf", "-inf", "nan" for the non-finite.
std::string format_number(float value);
std::string format_number(double value);

/// Reads all of `text` as a number in the grammar of std::from_chars (no leading space or '+', no hex): true
/// and `out` set, or false and `out` unchanged (also when the number is out of range).
bool parse_number(std::string_view text, float& out);
bool parse_number(std::string_view text, double& out);

}  // namespace astral
