#include "engine/core/number_text.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

namespace astral {
namespace {

float read_text(const char* text, char** end, float) {
    return std::strtof(text, end);
}
double read_text(const char* text, char** end, double) {
    return std::strtod(text, end);
}

/// Digits and decimal exponent of a number in e-notation: `digits` × 10^(exponent − digits.size() + 1).
struct Decimal {
    std::string digits;
    int exponent = 0;
};

template <class T>
bool reads_back(const Decimal& d, T value) {
    std::string text = d.digits + "e" + std::to_string(d.exponent - static_cast<int>(d.digits.size()) + 1);
    return read_text(text.c_str(), nullptr, T{}) == value;
}

/// `value` (positive, finite) correctly rounded to `precision` significant digits.
Decimal rounded(double value, int precision) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.*e", precision - 1, value);
    Decimal d;
    const char* p = buffer;
    for (; *p != 'e'; ++p) {
        if (*p != '.') d.digits += *p;
    }
    d.exponent = std::atoi(p + 1);
    return d;
}

/// The decimal one unit of the last digit away (+1 or −1), keeping the number of digits.
Decimal neighbour(Decimal d, int step) {
    std::string& s = d.digits;
    int i = static_cast<int>(s.size()) - 1;
    if (step > 0) {
        for (; i >= 0 && s[static_cast<size_t>(i)] == '9'; --i) s[static_cast<size_t>(i)] = '0';
        if (i < 0) {
            s.insert(s.begin(), '1');
            s.pop_back();
            ++d.exponent;
        } else {
            ++s[static_cast<size_t>(i)];
        }
    } else {
        for (; i >= 0 && s[static_cast<size_t>(i)] == '0'; --i) s[static_cast<size_t>(i)] = '9';
        if (i >= 0) --s[static_cast<size_t>(i)];
        if (s.front() == '0') {  // 10..0 went down to 09..9: one digit more of nines, one decade lower
            s.erase(s.begin());
            s.push_back('9');
            --d.exponent;
        }
    }
    return d;
}

/// The fewest digits that read back to `value`; of those, the closest to it. The correctly rounded decimal is
/// the closest, but next to a power of two the numbers that read back lie unevenly around the value, and only
/// a neighbour of it may be in range.
template <class T>
Decimal shortest(T value) {
    for (int precision = 1;; ++precision) {
        Decimal near = rounded(value, precision);
        if (precision >= std::numeric_limits<T>::max_digits10 || reads_back(near, value)) return near;
        for (int step : {-1, 1}) {
            Decimal other = neighbour(near, step);
            if (other.digits.size() == near.digits.size() && reads_back(other, value)) return other;
        }
    }
}

/// Plain notation; a whole number with more digits than it needs to read back is written exactly, as
/// std::to_chars writes it ("877485824", not "877485800").
std::string plain_text(const Decimal& d, double value) {
    const int count = static_cast<int>(d.digits.size());
    if (d.exponent < 0) return "0." + std::string(static_cast<size_t>(-d.exponent - 1), '0') + d.digits;
    if (d.exponent + 1 > count) {
        char buffer[400];
        std::snprintf(buffer, sizeof buffer, "%.0f", value);
        return buffer;
    }
    if (d.exponent + 1 == count) return d.digits;
    const size_t point = static_cast<size_t>(d.exponent + 1);
    return d.digits.substr(0, point) + "." + d.digits.substr(point);
}

std::string e_text(const Decimal& d) {
    std::string text = d.digits.substr(0, 1);
    if (d.digits.size() > 1) text += "." + d.digits.substr(1);
    const int magnitude = std::abs(d.exponent);
    text += d.exponent < 0 ? "e-" : "e+";
    if (magnitude < 10) text += '0';
    return text + std::to_string(magnitude);
}

template <class T>
std::string format(T value) {
    if (std::isnan(value)) return std::signbit(value) ? "-nan" : "nan";
    const std::string sign = std::signbit(value) ? "-" : "";
    if (std::isinf(value)) return sign + "inf";
    if (value == 0) return sign + "0";
    const T magnitude = std::fabs(value);
    const Decimal d = shortest(magnitude);
    const std::string plain = plain_text(d, magnitude);
    const std::string e = e_text(d);
    return sign + (e.size() < plain.size() ? e : plain);
}

bool in_grammar(std::string_view text) {
    if (!text.empty() && text.front() == '-') text.remove_prefix(1);
    if (text.empty()) return false;
    const char first = text.front();
    if ((first >= '0' && first <= '9') || first == '.') {
        for (char c : text) {
            const bool allowed =
                (c >= '0' && c <= '9') || c == '.' || c == 'e' || c == 'E' || c == '+' || c == '-';
            if (!allowed) return false;
        }
        return true;
    }
    return first == 'i' || first == 'I' || first == 'n' || first == 'N';  // inf, infinity, nan
}

template <class T>
bool parse(std::string_view text, T& out) {
    if (!in_grammar(text)) return false;
    const std::string copy(text);
    char* end = nullptr;
    errno = 0;
    const T value = read_text(copy.c_str(), &end, T{});
    if (end != copy.c_str() + copy.size()) return false;
    if (errno == ERANGE && (std::isinf(value) || value == 0)) return false;
    out = value;
    return true;
}

}  // namespace

std::string format_number(float value) {
    return format(value);
}
std::string format_number(double value) {
    return format(value);
}
bool parse_number(std::string_view text, float& out) {
    return parse(text, out);
}
bool parse_number(std::string_view text, double& out) {
    return parse(text, out);
}

}  // namespace astral
