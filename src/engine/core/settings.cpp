/*
 * Looks up settings by key and reads them as text or as finite numbers, with a fallback for absent
 * keys. Only a value that is present but unusable is logged.
 */
#include "engine/core/settings.h"

#include <cmath>

#include "engine/core/log.h"
#include "engine/core/number_text.h"

namespace astral {

void Settings::erase(std::string_view key) {
    if (auto it = values_.find(key); it != values_.end()) values_.erase(it);
}

std::string Settings::get(std::string_view key, std::string_view fallback) const {
    auto it = values_.find(key);
    return it == values_.end() ? std::string(fallback) : it->second;
}

float Settings::number(std::string_view key, float fallback, Log& log) const {
    auto it = values_.find(key);
    if (it == values_.end()) return fallback;
    const std::string& text = it->second;
    float value = 0;
    // The from_chars grammar also accepts "inf" and "nan", so finiteness is checked separately.
    if (!parse_number(text, value) || !std::isfinite(value)) {
        log.error("The setting " + std::string(key) + " takes a number, not '" + text +
                  "'; using the default.");
        return fallback;
    }
    return value;
}

}  // namespace astral
