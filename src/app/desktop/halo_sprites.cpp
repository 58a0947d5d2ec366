/*
 * Caches ready-made squares of light for LightLayer::add, looked up by diameter and colour. A
 * reference from get() lasts only until a later call empties the full cache, so it should be used
 * at once and not stored.
 */
#include "app/desktop/halo_sprites.h"

#include <algorithm>
#include <cmath>

namespace astral {

const LightSprite& HaloSprites::get(int diameter, SDL_Color color) {
    diameter = std::clamp(diameter, 1, kLargest);
    // The diameter fills the upper 32 bits and each channel has its own byte below, so no two
    // halos share a key: diameter 10 in colour (1, 2, 3, 4) gives 0x0A01020304.
    uint64_t key = static_cast<uint64_t>(diameter) << 32 | static_cast<uint64_t>(color.r) << 24 |
                   static_cast<uint64_t>(color.g) << 16 | static_cast<uint64_t>(color.b) << 8 | color.a;
    if (auto found = sprites_.find(key); found != sprites_.end()) return found->second;
    if (sprites_.size() >= kMaxKept) sprites_.clear();
    return sprites_.emplace(key, make(diameter, color)).first->second;
}

LightSprite HaloSprites::make(int diameter, SDL_Color color) {
    LightSprite sprite{diameter, std::vector<uint8_t>(static_cast<size_t>(diameter * diameter) * 4, 0)};
    float size = static_cast<float>(diameter);
    uint8_t* at = sprite.pixels.data();
    for (int y = 0; y < diameter; ++y) {
        for (int x = 0; x < diameter; ++x, at += 4) {
            float dx = (static_cast<float>(x) + 0.5f) / size * 2 - 1,
                  dy = (static_cast<float>(y) + 0.5f) / size * 2 - 1;
            int alpha = static_cast<int>(
                LightLayer::falloff(std::sqrt(dx * dx + dy * dy)) * static_cast<float>(color.a) + 0.5f);
            // Blue, green, red is the byte order LightLayer adds in. The fourth byte stays 0 and
            // leaves the target's alpha alone.
            at[0] = LightLayer::premultiply(color.b, alpha);
            at[1] = LightLayer::premultiply(color.g, alpha);
            at[2] = LightLayer::premultiply(color.r, alpha);
        }
    }
    return sprite;
}

}  // namespace astral
