/*
 * Bounds pitch, volume and pan; each function tests for not-a-number first, because std::clamp
 * would hand such a value back as it came.
 */
#include "engine/audio/audio_system.h"

#include <algorithm>
#include <cmath>

namespace astral {

float audible_pitch(float pitch) {
    if (std::isnan(pitch)) return 1.0f;
    return std::clamp(pitch, 1.0f / 64.0f, 16.0f);
}

float audible_volume(float volume) {
    if (std::isnan(volume)) return 0.0f;
    return std::clamp(volume, 0.0f, kMaxVolume);
}

float audible_pan(float pan) {
    if (std::isnan(pan)) return 0.0f;
    return std::clamp(pan, -1.0f, 1.0f);
}

}  // namespace astral
