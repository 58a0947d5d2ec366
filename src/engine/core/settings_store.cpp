/*
 * Holds the kept options and the overrides of this run, and converts the kept ones to and from
 * text. Reads look in the overrides first; set writes to the kept values and marks them changed,
 * and save_if_changed hands them to the backend's write only then. set and parse apply the same
 * checks to keys and values, so a stored entry can't break the line format.
 */
#include "engine/core/settings_store.h"

#include <cmath>
#include <cstdlib>

#include "engine/core/text_format.h"

namespace astral {
namespace {

std::string_view trim(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    // Dropping '\r' lets text with CRLF line ends read like text with plain newlines.
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r'))
        text.remove_suffix(1);
    return text;
}

bool valid_key(std::string_view key) {
    if (key.empty()) return false;
    for (char c : key) {
        bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
                  c == '_';
        if (!ok) return false;
    }
    return true;
}

bool valid_value(std::string_view value) {
    for (char c : value) {
        // Without the cast, bytes from 0x80 up would be negative where char is signed, and UTF-8
        // text would be refused.
        if (static_cast<unsigned char>(c) < 0x20) return false;  // one value, one line
    }
    return true;
}

}  // namespace

std::string SettingsStore::get(std::string_view key, std::string_view fallback) const {
    if (auto it = overrides_.find(key); it != overrides_.end()) return it->second;
    auto it = values_.find(key);
    return it == values_.end() ? std::string(fallback) : it->second;
}

float SettingsStore::number(std::string_view key, float fallback) const {
    // An empty value counts as none here and gives the fallback.
    std::string text = get(key);
    if (text.empty()) return fallback;
    // strtof and not from_chars: the web build's library has no float from_chars. The text is plain ASCII.
    char* end = nullptr;
    float value = std::strtof(text.c_str(), &end);
    // The whole text must be used up: for "12px" the end stops at 'p', so the fallback is
    // returned.
    return end == text.c_str() + text.size() && std::isfinite(value) ? value : fallback;
}

void SettingsStore::set(std::string_view key, std::string value) {
    if (!valid_key(key) || !valid_value(value)) return;
    // Done before the comparison below, so the override ends even when the kept value stays the
    // same.
    if (auto it = overrides_.find(key); it != overrides_.end()) overrides_.erase(it);
    auto it = values_.find(key);
    // Setting an equal value leaves changed_ alone and so causes no write.
    if (it != values_.end() && it->second == value) return;
    values_[std::string(key)] = std::move(value);
    changed_ = true;
}

void SettingsStore::set_number(std::string_view key, float value) {
    if (std::isfinite(value)) set(key, format_float(value));
}

bool SettingsStore::save_if_changed(Log& log) {
    if (!changed_) return true;
    // changed_ stays set after a failed write, so the next call tries again.
    if (!write(log)) return false;
    changed_ = false;
    return true;
}

void SettingsStore::replace(Values values) {
    values_ = std::move(values);
    // What was just read matches what is kept, so there is nothing to write back.
    changed_ = false;
}

std::string SettingsStore::format(const Values& values) {
    std::string text = "# Astral Vanguard options, kept between runs.\n";
    // The map iterates in key order, so equal values give identical text.
    for (const auto& [key, value] : values) text += key + " = " + value + "\n";
    return text;
}

std::optional<SettingsStore::Values> SettingsStore::parse(std::string_view text, int& bad_line) {
    Values values;
    int number = 0;
    while (!text.empty()) {
        size_t newline = text.find('\n');
        // Without a newline, substr takes all that is left, so a last line with no line end is
        // read too.
        std::string_view line = trim(text.substr(0, newline));
        text = newline == std::string_view::npos ? std::string_view{} : text.substr(newline + 1);
        ++number;
        if (line.empty() || line.front() == '#') continue;
        // The first '=' splits the line, so "a = b = c" gives the key "a" and the value "b = c".
        size_t equals = line.find('=');
        std::string_view key = equals == std::string_view::npos ? line : trim(line.substr(0, equals));
        std::string_view value =
            equals == std::string_view::npos ? std::string_view{} : trim(line.substr(equals + 1));
        if (equals == std::string_view::npos || !valid_key(key) || !valid_value(value)) {
            // Blank and comment lines are counted too, so the number matches the line in the text.
            // bad_line is left alone on success.
            bad_line = number;
            return std::nullopt;
        }
        // When a key is repeated, the last line wins.
        values[std::string(key)] = std::string(value);
    }
    return values;
}

}  // namespace astral
