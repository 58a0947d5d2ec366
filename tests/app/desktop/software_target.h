#pragma once
// A 540 × 960 surface that SDL's software renderer draws into: no window, no display.

#include <SDL.h>

#include <cstdint>

namespace astral::testing {

class SoftwareTarget {
public:
    static constexpr int kWidth = 540, kHeight = 960;

    SoftwareTarget()
        : surface_(SDL_CreateRGBSurfaceWithFormat(0, kWidth, kHeight, 32, SDL_PIXELFORMAT_ARGB8888)),
          renderer_(surface_ ? SDL_CreateSoftwareRenderer(surface_) : nullptr) {}
    ~SoftwareTarget() {
        if (renderer_) SDL_DestroyRenderer(renderer_);
        if (surface_) SDL_FreeSurface(surface_);
    }
    SoftwareTarget(const SoftwareTarget&) = delete;
    SoftwareTarget& operator=(const SoftwareTarget&) = delete;

    /// Null when SDL could not make it (SDL_GetError says why).
    SDL_Renderer* renderer() const { return renderer_; }
    SDL_Surface* surface() const { return surface_; }
    /// The drawn colour at a screen pixel (origin at the bottom-left), as 0xRRGGBB.
    uint32_t pixel(int x, int y) const {
        const auto* row = static_cast<const uint8_t*>(surface_->pixels) + (kHeight - 1 - y) * surface_->pitch;
        return reinterpret_cast<const uint32_t*>(row)[x] & 0xFFFFFF;
    }

private:
    SDL_Surface* surface_;
    SDL_Renderer* renderer_;
};

}  // namespace astral::testing
