#pragma once
// Additive light gathered on the CPU and laid over the drawn frame at once: the halos of bullets, flashes and
// shockwaves. A frame's halos overlap a great deal (a dense volley), and the software renderer adds a
// texture's pixels one by one several times slower than it copies them. Saturating adds give the same sum in
// any order, so the gathered light looks as each halo added on its own would.
//
// With the software renderer the light is added straight into the target's pixels as it comes (or, when they
// cannot be written directly, gathered, and the covered rows read back, added to and copied in place); other
// renderers get the gathered light as a texture added over the frame.

#include <SDL.h>

#include <cstdint>
#include <vector>

#include "engine/math/vec.h"

namespace astral {

class SoftwareCanvas;

/// Light ready to add, premultiplied by its alpha: 4 bytes a pixel in the order of ARGB8888 in memory.
struct LightSprite {
    int size = 0;  ///< pixels across and down
    std::vector<uint8_t> pixels;
};

class LightLayer {
public:
    /// The renderer (and the canvas over its target, if given) must outlive the layer.
    explicit LightLayer(SDL_Renderer* renderer, SoftwareCanvas* canvas = nullptr);
    ~LightLayer();
    LightLayer(const LightLayer&) = delete;
    LightLayer& operator=(const LightLayer&) = delete;

    /// Starts a frame's light inside the renderer's clip rectangle (the whole target without one).
    void begin();
    /// A sprite with its top-left corner at a pixel of the render target (SDL's top-left origin).
    void add(const LightSprite& sprite, int left, int top);
    /// A soft round halo of `radius` pixels around a target point, with the glow sprite's fall-off.
    void add_disc(Vec2 center, float radius, SDL_Color color);
    /// A ring of `radius` pixels that fades from its centre line to both edges, `thickness` pixels across.
    void add_ring(Vec2 center, float radius, float thickness, SDL_Color color);
    /// A straight band from a to b (target points), `width_a` and `width_b` pixels wide: soft, it fades from
    /// its centre line to both edges (the glow around a beam); else it is solid with a one-pixel fringe.
    void add_band(Vec2 a, Vec2 b, float width_a, float width_b, SDL_Color color, bool soft);
    /// Nothing gathered since the last composite() (always, when light goes straight into the target).
    bool empty() const { return !lit_; }
    /// Lays the gathered light over what is drawn (nothing to do when it went straight in).
    void composite();

    /// The glow fall-off at a distance from the centre, as a share of the radius (0 to 1 and beyond).
    static float falloff(float distance);
    /// One premultiplied channel: SDL's additive blend of `channel` at `alpha`.
    static uint8_t premultiply(int channel, int alpha) { return static_cast<uint8_t>(channel * alpha / 255); }

private:
    static constexpr int kBand = 16;  ///< rows laid over together

    /// The light at (x, y) of the area, where a run of `count` pixels is about to be added: in the target, or
    /// gathered (its band is marked lit).
    uint8_t* row(int x, int y, int count);
    uint8_t* gathered_row(int x, int y, int count);
    void add_pixel(uint8_t* at, SDL_Color color, float share);
    bool prepare_texture();
    void composite_band(int band);
    /// Before light goes straight into the target: what the renderer has queued is drawn first.
    void sync() const;

    SDL_Renderer* renderer_;
    SoftwareCanvas* canvas_;
    bool direct_ = false;  ///< this frame's light goes straight into the canvas's pixels
    bool read_back_;  ///< the software renderer: read the drawn rows back rather than add a texture
    Uint32 format_;   ///< of the rows read back and of the texture
    SDL_Rect area_{};
    std::vector<uint8_t> light_;
    SDL_Point gathered_size_{};  ///< of the area light_ and the bands were made for
    std::vector<uint8_t> scratch_;
    std::vector<int> band_left_, band_right_;  ///< lit columns of each band of rows, [left, right)
    bool lit_ = false;
    SDL_Texture* texture_ = nullptr;
    int texture_width_ = 0, texture_height_ = 0;
};

}  // namespace astral
