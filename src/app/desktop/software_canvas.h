#pragma once
// Direct writes into the pixels SDL's software renderer draws on. Its generic paths cost far more than the
// pixels they touch: every blended triangle gets a temporary surface of its own, each pair of triangles is
// queued and set up one by one, and each bounding-box pixel is tested. Triangles (flat or shaded), blended
// rectangles and images are filled here a row span at a time instead (light is added to pixel() by the light
// layer), with the renderer's own rules: the same pixels are covered (triangle_rows.h) and blended with the same
// arithmetic (sdl_blend.h), so the picture is the one SDL would draw.
//
// Only for SDL's software renderer on a 32-bit xRGB target, found with probe pixels; every other renderer (the
// GPU ones, the browser's) draws through SDL as before.

#include <SDL.h>

#include <cstddef>
#include <cstdint>
#include <memory>

namespace astral {

class SoftwareCanvas {
public:
    /// A canvas over the target of `renderer` when it is SDL's software renderer drawing on `surface` (its
    /// window's surface when null) in a 32-bit xRGB layout; nullptr otherwise.
    static std::unique_ptr<SoftwareCanvas> attach(SDL_Renderer* renderer, SDL_Surface* surface = nullptr);

    /// Makes the target ready for direct writes: what the renderer has queued is drawn first, and the clip
    /// rectangle is read. False when the target cannot be written directly now (draw through the renderer).
    bool begin();

    /// Draws what the renderer has queued, before more direct writes after begin().
    void sync() const { SDL_RenderFlush(renderer_); }
    /// The renderer's clip rectangle on the target (the whole target without one), as of begin().
    const SDL_Rect& clip() const { return clip_; }
    /// Pixel `x` of row `y` of the target, as 4 bytes in ARGB8888's memory order (no bounds check).
    uint8_t* pixel(int x, int y) const {
        return static_cast<uint8_t*>(surface_->pixels) + static_cast<ptrdiff_t>(y) * surface_->pitch +
               static_cast<ptrdiff_t>(x) * 4;
    }

    /// A triangle of one colour at target points (SDL's top-left origin), as SDL_RenderGeometry fills it with
    /// blending off (`blend` false) or alpha blending.
    void fill_triangle(const SDL_FPoint (&points)[3], SDL_Color color, bool blend);
    /// A triangle shaded from a colour at each vertex, as SDL_RenderGeometry fills it with blending off or
    /// alpha blending.
    void fill_shaded_triangle(const SDL_FPoint (&points)[3], const SDL_Color (&colors)[3], bool blend);
    /// A rectangle of one colour mixed by its alpha, as SDL_RenderFillRectF fills it with alpha blending.
    void blend_rect(const SDL_FRect& rect, SDL_Color color);
    /// `width` × `height` pixels in ARGB8888, tinted by `tint` and mixed by their own alpha with the top-left
    /// at `at`, as SDL_RenderCopyF copies a texture of them at its own size with that colour and alpha
    /// modulation and alpha blending.
    void blend_pixels(const uint32_t* pixels, int width, int height, SDL_FPoint at, SDL_Color tint);

private:
    SoftwareCanvas(SDL_Renderer* renderer, SDL_Window* window, SDL_Surface* surface)
        : renderer_(renderer), window_(window), surface_(surface) {}
    /// Whether what the renderer draws lands in `surface`, checked at one pixel put back afterwards.
    bool probe(SDL_Surface* surface);

    SDL_Renderer* renderer_;
    SDL_Window* window_;  ///< whose surface is the target, looked up again at each begin(); null: a fixed one
    SDL_Surface* surface_;  ///< the probed target
    SDL_Rect clip_{};
};

}  // namespace astral
