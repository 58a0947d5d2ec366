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

}  // namespace astral
