#pragma once
// Soft round halos ready to add to the light: one sprite per whole-pixel diameter and colour, made on first
// use and kept. The halos of one kind of bullet all share a size and a colour, so a copy of ready pixels is
// all a halo costs.

#include <SDL.h>

#include <cstdint>
#include <unordered_map>

#include "app/desktop/light_layer.h"

namespace astral {

class HaloSprites {
public:
    static constexpr int kLargest = 96;  ///< diameters above this are not kept (drawn pixel by pixel instead)

    /// The halo of `diameter` pixels (1 to kLargest) in `color`, its alpha fading from the centre to the rim.
    const LightSprite& get(int diameter, SDL_Color color);

private:
    static constexpr size_t kMaxKept = 256;  ///< past this many, all are let go and made again as needed

    static LightSprite make(int diameter, SDL_Color color);

    std::unordered_map<uint64_t, LightSprite> sprites_;
};

}  // namespace astral
