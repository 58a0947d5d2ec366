#pragma once
// Soft round halos ready to blit: one texture per whole-pixel diameter and colour, made on first use and kept.
// The software renderer blits an unscaled, untinted texture several times faster than it scales and tints one,
// and the halos of one kind of bullet all share a size and a colour.

#include <SDL.h>

#include <cstdint>
#include <unordered_map>

namespace astral {

class HaloSprites {
public:
    static constexpr int kLargest = 96;  ///< diameters above this are not kept (scale the glow sprite instead)

    /// The renderer must outlive the sprites.
    explicit HaloSprites(SDL_Renderer* renderer) : renderer_(renderer) {}
    ~HaloSprites();
    HaloSprites(const HaloSprites&) = delete;
    HaloSprites& operator=(const HaloSprites&) = delete;

    /// The halo of `diameter` pixels (1 to kLargest) in `color`, its alpha fading from the centre to the rim;
    /// nullptr when the texture cannot be made.
    SDL_Texture* get(int diameter, SDL_Color color);

private:
    static constexpr size_t kMaxKept = 256;  ///< past this many, all are let go and made again as needed

    SDL_Texture* make(int diameter, SDL_Color color) const;

    SDL_Renderer* renderer_;
    std::unordered_map<uint64_t, SDL_Texture*> textures_;
};

}  // namespace astral
