#pragma once
// SDL's software blending, reproduced to the bit for the software canvas: the alpha blit of ARGB8888 pixels
// (SDL's MMX blitter where it has one, else its portable arithmetic; they round differently), the general
// blitter's tinted blit, and the blended rectangle fill. The rows are done four pixels at a time where SSE2
// is there; the results are the same either way.

#include <SDL.h>

#include <cstdint>

namespace astral {

/// A source of one colour at `alpha` (1 to 254) blended over pixels as SDL's software blit does it.
class BlitMix {
public:
    BlitMix(uint32_t rgb, uint32_t alpha) : alpha_(alpha) {
#ifdef __MMX__
        // The source's share, `s a >> 8` in each colour channel and `255 a >> 8` in the top byte.
        uint32_t rb = ((rgb & 0xFF00FF) * alpha >> 8) & 0xFF00FF, g = ((rgb & 0xFF00) >> 8) * alpha & 0xFF00;
        source_ = rb | g | (alpha * 255 >> 8) << 24;
#else
        source_ = rgb;
#endif
    }

    uint32_t over(uint32_t d) const {
#ifdef __MMX__
        // The share plus `d (255 - a) >> 8`, channel by channel.
        uint32_t keep = 255 - alpha_;
        uint32_t rb = ((d & 0xFF00FF) * keep >> 8) & 0xFF00FF;
        uint32_t ag = (((d >> 8) & 0xFF00FF) * keep) & 0xFF00FF00;
        return source_ + (rb | ag);
#else
        // `d + ((s - d) a >> 8)`, two channels at a time in wrapping arithmetic, and the top byte
        // `a + (d (255 - a) >> 8)`.
        uint32_t d1 = d & 0xFF00FF, s1 = source_ & 0xFF00FF;
        d1 = (d1 + ((s1 - d1) * alpha_ >> 8)) & 0xFF00FF;
        uint32_t d2 = d & 0xFF00, s2 = source_ & 0xFF00;
        d2 = (d2 + ((s2 - d2) * alpha_ >> 8)) & 0xFF00;
        uint32_t top = alpha_ + ((d >> 24) * (alpha_ ^ 0xFF) >> 8);
        return d1 | d2 | top << 24;
#endif
    }

private:
    uint32_t alpha_, source_;
};

/// Pixels with their own alpha (ARGB8888) blitted over a row: copied where opaque, left where clear, else
/// BlitMix's arithmetic with each pixel's alpha.
void blit_row(uint32_t* to, const uint32_t* from, int count);
/// Pixels with their own alpha blitted over a row through a tint (SDL's general blitter's arithmetic, each
/// step divided by 255 and rounded down): the source times the tint, its colour times its alpha, plus what is
/// there times 255 - alpha.
void blit_tinted_row(uint32_t* to, const uint32_t* from, int count, SDL_Color tint);
/// A row of pixels under a blended rectangle fill: the colour premultiplied by its alpha, plus what is there
/// times 255 - alpha, each divided by 255 and rounded down.
void blend_fill_row(uint32_t* row, int count, SDL_Color color);

}  // namespace astral
