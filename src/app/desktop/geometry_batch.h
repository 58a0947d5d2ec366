#pragma once
// Triangles collected for SDL_RenderGeometry: one call per run of triangles that share a texture and a blend
// mode. Positions are given in screen pixels (origin bottom-left, Y up) and flipped to SDL's top-left origin here.

#include <SDL.h>

#include <vector>

#include "engine/math/vec.h"

namespace astral {

class SoftwareCanvas;

/// How drawn colours meet what is there: replace it (opaque), mix by alpha, or add light.
enum class Blend { opaque, alpha, add };

/// A colour in 8-bit channels, clamped from floats in [0, 1].
SDL_Color to_sdl(Color color);

class GeometryBatch {
public:
    /// With a canvas (SDL's software renderer), untextured triangles that do not add light, blended rectangles
    /// and images are filled on it directly.
    explicit GeometryBatch(SDL_Renderer* renderer, SoftwareCanvas* canvas = nullptr)
        : renderer_(renderer), canvas_(canvas) {}

    /// Screen height in pixels, for the flip to SDL's coordinates.
    void set_screen_height(float height) { screen_height_ = height; }
    /// The texture (nullptr: none) and blend mode of the triangles that follow; a change draws what came before.
    void use(SDL_Texture* texture, Blend blend);
    /// Pixels added to every position that follows (a screen shake); {0, 0} draws in place.
    void set_offset(Vec2 offset) { offset_ = offset; }
    /// Where a screen point falls on the render target (SDL's top-left origin), the offset included.
    Vec2 on_target(Vec2 screen) const { return {screen.x + offset_.x, screen_height_ - screen.y - offset_.y}; }
    /// Adds a vertex at a screen point and returns its index for triangle().
    int vertex(Vec2 screen, SDL_Color color, Vec2 uv = {});
    void triangle(int a, int b, int c);
    /// The whole texture in use (set by use()) as a square of `half` pixels either side of `center`, tinted by
    /// `color`, in the blend mode in use.
    void sprite(Vec2 center, float half, SDL_Color color);
    /// Draws everything collected (before a clip change, a copy, or the end of the frame).
    void flush();

    // Axis-aligned rectangles take the renderer's own fill and copy, far faster than triangles in software.
    /// A filled rectangle in screen pixels, after what was collected.
    void fill_rect(float x, float y, float width, float height, SDL_Color color, Blend blend = Blend::alpha);
    /// A texture stretched over a rectangle, tinted by `color`, after what was collected.
    void copy(SDL_Texture* texture, float x, float y, float width, float height, SDL_Color color, Blend blend);
    /// An image at its own size, its bottom-left corner at (x, y), tinted by `tint` and mixed by its pixels'
    /// alpha: `texture` made of `pixels` (ARGB8888, `width` across), which a software canvas blends itself.
    void blend_image(SDL_Texture* texture, const std::vector<Uint32>& pixels, int width, float x, float y,
                     SDL_Color tint = {255, 255, 255, 255});
    /// Triangles drawn since the last call (for the benchmark).
    int take_triangle_count();
    /// Where fills go directly (null: everything through the renderer).
    SoftwareCanvas* canvas() const { return canvas_; }

private:
    /// The collected triangles through the renderer.
    void render();
    /// The collected triangles on the canvas.
    void paint();

    SDL_Renderer* renderer_;
    SoftwareCanvas* canvas_;
    float screen_height_ = 0;
    Vec2 offset_;
    SDL_Texture* texture_ = nullptr;
    Blend blend_ = Blend::alpha;
    std::vector<SDL_Vertex> vertices_;
    std::vector<int> indices_;
    int triangles_drawn_ = 0;
};

}  // namespace astral
