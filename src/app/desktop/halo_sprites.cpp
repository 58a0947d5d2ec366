#include "app/desktop/halo_sprites.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace astral {

HaloSprites::~HaloSprites() {
    for (auto& [key, texture] : textures_) SDL_DestroyTexture(texture);
}

SDL_Texture* HaloSprites::get(int diameter, SDL_Color color) {
    diameter = std::clamp(diameter, 1, kLargest);
    uint64_t key = static_cast<uint64_t>(diameter) << 32 | static_cast<uint64_t>(color.r) << 24 |
                   static_cast<uint64_t>(color.g) << 16 | static_cast<uint64_t>(color.b) << 8 | color.a;
    if (auto found = textures_.find(key); found != textures_.end()) return found->second;
    if (textures_.size() >= kMaxKept) {
        for (auto& [k, texture] : textures_) SDL_DestroyTexture(texture);
        textures_.clear();
    }
    SDL_Texture* texture = make(diameter, color);
    if (texture) textures_.emplace(key, texture);
    return texture;
}

SDL_Texture* HaloSprites::make(int diameter, SDL_Color color) const {
    // The same fall-off as the glow sprite of the particles.
    std::vector<Uint32> pixels(static_cast<size_t>(diameter * diameter));
    Uint32 rgb = static_cast<Uint32>(color.r) << 16 | static_cast<Uint32>(color.g) << 8 | color.b;
    float size = static_cast<float>(diameter);
    for (int y = 0; y < diameter; ++y) {
        for (int x = 0; x < diameter; ++x) {
            float dx = (static_cast<float>(x) + 0.5f) / size * 2 - 1, dy = (static_cast<float>(y) + 0.5f) / size * 2 - 1;
            float d = std::min(std::sqrt(dx * dx + dy * dy), 1.0f);
            float a = (1 - d) * (1 - d) * (0.6f + 0.4f * (1 - d)) * static_cast<float>(color.a);
            pixels[static_cast<size_t>(y * diameter + x)] = rgb | static_cast<Uint32>(a + 0.5f) << 24;
        }
    }
    SDL_Texture* texture = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, diameter, diameter);
    if (!texture) return nullptr;
    SDL_UpdateTexture(texture, nullptr, pixels.data(), diameter * 4);
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_ADD);
    return texture;
}

}  // namespace astral
