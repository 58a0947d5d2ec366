/*
 * Adds coloured light to the frame by one of two routes that begin() chooses: straight into the
 * canvas's pixels, or into a buffer of the clip's size that composite() later adds to the target.
 * The shape functions get their pixels from row(), so they work the same on both routes. On the
 * buffered route row() also records which columns of each band of rows were touched, and
 * composite() sends and clears only those. Light is kept as blue, green, red and a zero byte,
 * already multiplied by its alpha. A frame calls begin(), then the shapes, then composite().
 */
#include "app/desktop/light_layer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

#include "app/desktop/software_canvas.h"

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace astral {
namespace {

/// One pixel's light (4 bytes) added with saturation.
void add_pixel_light(uint8_t* to, const uint8_t* from) {
#ifdef __SSE2__
    uint32_t a, b;
    std::memcpy(&a, to, 4);
    std::memcpy(&b, from, 4);
    // Each byte stops at 255 instead of wrapping: 200 + 100 gives 255, not 44. The plain loop
    // below gives the same result.
    a = static_cast<uint32_t>(_mm_cvtsi128_si32(
        _mm_adds_epu8(_mm_cvtsi32_si128(static_cast<int>(a)), _mm_cvtsi32_si128(static_cast<int>(b)))));
    std::memcpy(to, &a, 4);
#else
    for (int i = 0; i < 4; ++i) {
        unsigned sum = static_cast<unsigned>(to[i]) + from[i];
        to[i] = static_cast<uint8_t>(sum > 255 ? 255 : sum);
    }
#endif
}

/// Whole pixels of light (`bytes` a multiple of 4) added with saturation.
void add_saturated(uint8_t* to, const uint8_t* from, size_t bytes) {
    size_t i = 0;
#ifdef __SSE2__
    // Four pixels at a time, with loads that need no alignment; the loop below takes the rest. For
    // 28 bytes that is one block and three single pixels.
    for (; i + 16 <= bytes; i += 16) {
        __m128i sum = _mm_adds_epu8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(to + i)),
                                    _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + i)));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(to + i), sum);
    }
#endif
    for (; i < bytes; i += 4) add_pixel_light(to + i, from + i);
}

bool is_software(SDL_Renderer* renderer) {
    SDL_RendererInfo info{};
    // A failed query counts as not software, which leads to the additive texture instead of
    // reading pixels back.
    return SDL_GetRendererInfo(renderer, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE) != 0;
}

/// The format rows are read back and copied in: the window's own when its bytes lie as ARGB8888's (no
/// conversion either way), else ARGB8888.
Uint32 read_back_format(SDL_Renderer* renderer) {
    SDL_Window* window = SDL_RenderGetWindow(renderer);
    // A renderer made for a surface has no window; its format is then unknown and ARGB8888 is
    // used.
    Uint32 format = window ? SDL_GetWindowPixelFormat(window) : Uint32{SDL_PIXELFORMAT_UNKNOWN};
    return format == SDL_PIXELFORMAT_RGB888 ? format : Uint32{SDL_PIXELFORMAT_ARGB8888};
}

}  // namespace

// The initialiser of format_ reads read_back_, so read_back_ must be declared before it.
LightLayer::LightLayer(SDL_Renderer* renderer, SoftwareCanvas* canvas)
    : renderer_(renderer),
      canvas_(canvas),
      read_back_(is_software(renderer)),
      format_(read_back_ ? read_back_format(renderer) : Uint32{SDL_PIXELFORMAT_ARGB8888}) {}

LightLayer::~LightLayer() {
    if (texture_) SDL_DestroyTexture(texture_);
}

// Gives 1 at the centre, 0.2 at half the radius and 0 from the rim outwards, so callers may pass
// distances beyond 1.
float LightLayer::falloff(float distance) {
    float d = std::min(distance, 1.0f);
    return (1 - d) * (1 - d) * (0.6f + 0.4f * (1 - d));
}

void LightLayer::begin() {
    SDL_Rect clip{};
    SDL_RenderGetClipRect(renderer_, &clip);
    // SDL reports an empty rectangle when no clip is set; the area is then the whole output.
    if (SDL_RectEmpty(&clip)) {
        clip = {0, 0, 0, 0};
        SDL_GetRendererOutputSize(renderer_, &clip.w, &clip.h);
    }
    area_ = clip;
    // Direct drawing needs the canvas to clip to exactly this area, because the shapes clip only
    // to area_ before they write. The canvas's begin() comes before its clip is read.
    direct_ = canvas_ && canvas_->begin() && SDL_RectEquals(&canvas_->clip(), &area_);
    // A buffer of the same size is reused without clearing, since composite() leaves it zeroed.
    // Its rows are relative to the area, so a clip that only moved needs no new one.
    if (direct_ || (clip.w == gathered_size_.x && clip.h == gathered_size_.y)) return;
    gathered_size_ = {clip.w, clip.h};
    light_.assign(static_cast<size_t>(std::max(clip.w, 0)) * static_cast<size_t>(std::max(clip.h, 0)) * 4, 0);
    int bands = (std::max(clip.h, 0) + kBand - 1) / kBand;
    // An untouched band has its left at the full width and its right at 0, so the first min and
    // max in gathered_row() set the true span.
    band_left_.assign(static_cast<size_t>(bands), clip.w);
    band_right_.assign(static_cast<size_t>(bands), 0);
}

void LightLayer::sync() const {
    if (direct_) canvas_->sync();
}

// Takes coordinates relative to the area, already clipped by the caller; the pointer is meant for
// `count` pixels of that one row.
inline uint8_t* LightLayer::row(int x, int y, int count) {
    return direct_ ? canvas_->pixel(area_.x + x, area_.y + y) : gathered_row(x, y, count);
}

// Widens the band's span before the caller writes: a span of 10 to 20 given x 5 and count 3
// becomes 5 to 20. Light written without passing here could be neither shown nor cleared by
// composite().
uint8_t* LightLayer::gathered_row(int x, int y, int count) {
    lit_ = true;
    auto band = static_cast<size_t>(y / kBand);
    band_left_[band] = std::min(band_left_[band], x);
    band_right_[band] = std::max(band_right_[band], x + count);
    return light_.data() + (static_cast<size_t>(y) * area_.w + x) * 4;
}

void LightLayer::add(const LightSprite& sprite, int left, int top) {
    sync();
    int x0 = std::max(left - area_.x, 0), x1 = std::min(left - area_.x + sprite.size, area_.w);
    int y0 = std::max(top - area_.y, 0), y1 = std::min(top - area_.y + sprite.size, area_.h);
    if (x0 >= x1 || y0 >= y1) return;
    for (int y = y0; y < y1; ++y) {
        // Skips the part of the sprite cut off at the top and left: a sprite hanging 3 pixels over
        // the left edge is read from its column 3.
        const uint8_t* from =
            sprite.pixels.data() +
            (static_cast<size_t>(y - (top - area_.y)) * sprite.size + (x0 - (left - area_.x))) * 4;
        add_saturated(row(x0, y, x1 - x0), from, static_cast<size_t>(x1 - x0) * 4);
    }
}

void LightLayer::add_pixel(uint8_t* at, SDL_Color color, float share) {
    // The cast rounds down, so a share too faint to reach an alpha of 1 adds nothing.
    int alpha = static_cast<int>(share * static_cast<float>(color.a));
    if (alpha <= 0) return;
    const uint8_t light[4] = {premultiply(color.b, alpha), premultiply(color.g, alpha),
                              premultiply(color.r, alpha), 0};
    add_saturated(at, light, 4);
}

namespace {

constexpr int kDiscSteps = 128;  ///< a disc's light is looked up by the squared distance, in this many steps

/// The glow fall-off at the middle of each step of the squared distance (a share of the radius squared).
const std::array<float, kDiscSteps>& disc_falloff() {
    static const std::array<float, kDiscSteps> shares = [] {
        std::array<float, kDiscSteps> made{};
        for (int i = 0; i < kDiscSteps; ++i) {
            made[static_cast<size_t>(i)] = LightLayer::falloff(std::sqrt((static_cast<float>(i) + 0.5f) / kDiscSteps));
        }
        return made;
    }();
    return shares;
}

/// Adds four pixels of light, each the shade at its step (a step past the table adds nothing).
void add_four(uint8_t* at, const uint32_t* shades, const int (&steps)[4]) {
    // Steps must lie between 0 and kDiscSteps; that last entry is the zero shade. Gathering the
    // four shades first lets them go in as one 16-byte addition.
    uint32_t light[4] = {shades[steps[0]], shades[steps[1]], shades[steps[2]], shades[steps[3]]};
    add_saturated(at, reinterpret_cast<const uint8_t*>(light), sizeof light);
}

}  // namespace

void LightLayer::add_disc(Vec2 center, float radius, SDL_Color color) {
    sync();
    if (radius <= 0 || color.a == 0) return;
    // The light at each step, made once for this colour, and none past the last.
    uint32_t shades[kDiscSteps + 1];
    const std::array<float, kDiscSteps>& shares = disc_falloff();
    for (size_t i = 0; i < kDiscSteps; ++i) {
        int alpha = static_cast<int>(shares[i] * static_cast<float>(color.a));
        const uint8_t light[4] = {premultiply(color.b, alpha), premultiply(color.g, alpha), premultiply(color.r, alpha), 0};
        std::memcpy(&shades[i], light, 4);
    }
    shades[kDiscSteps] = 0;
    float cx = center.x - static_cast<float>(area_.x), cy = center.y - static_cast<float>(area_.y);
    int y0 = std::max(static_cast<int>(std::floor(cy - radius)), 0),
        y1 = std::min(static_cast<int>(std::ceil(cy + radius)), area_.h);
    // `scale` turns squared pixels into table steps. With radius 8 it is 128 / 64 = 2, so a pixel
    // 4 away from the centre falls on step 16 * 2 = 32.
    float inverse = 1 / radius, scale = kDiscSteps * inverse * inverse;
    for (int y = y0; y < y1; ++y) {
        float dy = (static_cast<float>(y) + 0.5f - cy) * inverse;
        float reach = 1 - dy * dy;
        if (reach <= 0) continue;
        // Half the width of the circle on this row: with radius 10 and dy 0.6, reach is 0.64 and
        // half is 8.
        float half = std::sqrt(reach) * radius;
        int x0 = std::max(static_cast<int>(std::floor(cx - half)), 0),
            x1 = std::min(static_cast<int>(std::ceil(cx + half)), area_.w);
        if (x0 >= x1) continue;
        uint8_t* at = row(x0, y, x1 - x0);
        // The squared distance in steps of the table, moved on pixel by pixel: (dx + 1)² = dx² + 2 dx + 1.
        float dx = static_cast<float>(x0) + 0.5f - cx;
        // With scale 2 on the centre row, dx 0.5 starts at 0.5 and grows by 4 to 4.5, which is
        // 1.5² * 2; the growth itself then rises by 4.
        float d2 = (dx * dx) * scale + dy * dy * kDiscSteps, grow = (2 * dx + 1) * scale;
        const float grow_step = 2 * scale;
        auto next_step = [&] {
            // The columns are rounded outwards, so the end ones may lie past the rim; the limit
            // sends them to the zero shade.
            int step = std::min(static_cast<int>(d2), kDiscSteps);
            d2 += grow;
            grow += grow_step;
            return step;
        };
        int x = x0;
        for (; x + 4 <= x1; x += 4, at += 16) {
            // Each call moves the distance on by one pixel. A braced list is evaluated from left
            // to right, which keeps the four steps in pixel order; function arguments would not
            // promise that.
            const int steps[4] = {next_step(), next_step(), next_step(), next_step()};
            add_four(at, shades, steps);
        }
        for (; x < x1; ++x, at += 4) add_pixel_light(at, reinterpret_cast<const uint8_t*>(&shades[next_step()]));
    }
}

void LightLayer::add_ring(Vec2 center, float radius, float thickness, SDL_Color color) {
    sync();
    if (radius <= 0 || thickness <= 0 || color.a == 0) return;
    // A ring thicker than its diameter gets an inner radius of 0 and is lit right to the centre.
    float half = thickness * 0.5f, outer = radius + half, inner = std::max(radius - half, 0.0f);
    float cx = center.x - static_cast<float>(area_.x), cy = center.y - static_cast<float>(area_.y);
    int y0 = std::max(static_cast<int>(std::floor(cy - outer)), 0),
        y1 = std::min(static_cast<int>(std::ceil(cy + outer)), area_.h);
    for (int y = y0; y < y1; ++y) {
        float dy = static_cast<float>(y) + 0.5f - cy;
        float reach = std::sqrt(std::max(outer * outer - dy * dy, 0.0f));
        // Only the columns between the outer and the inner circle on either side of the centre.
        float hole = std::abs(dy) < inner ? std::sqrt(inner * inner - dy * dy) : 0.0f;
        int done = 0;  // the sides meet at the top and bottom: no column twice
        // The left side must come first, since `done` only moves to the right.
        for (float side : {-1.0f, 1.0f}) {
            float a = cx + side * hole, b = cx + side * reach;
            int x0 = std::max(static_cast<int>(std::floor(std::min(a, b))), done);
            int x1 = std::min(static_cast<int>(std::ceil(std::max(a, b))), area_.w);
            if (x0 >= x1) continue;
            done = x1;
            uint8_t* at = row(x0, y, x1 - x0);
            for (int x = x0; x < x1; ++x, at += 4) {
                float dx = static_cast<float>(x) + 0.5f - cx;
                // 0 on the ring's middle line and 1 at either edge: with radius 10 and thickness
                // 4, a pixel 11 from the centre gives 0.5 and gets half the light.
                float across = std::abs(std::sqrt(dx * dx + dy * dy) - radius) / half;
                if (across < 1) add_pixel(at, color, 1 - across);
            }
        }
    }
}

void LightLayer::add_band(Vec2 a, Vec2 b, float width_a, float width_b, SDL_Color color, bool soft) {
    sync();
    Vec2 delta = b - a;
    float length = std::sqrt(delta.x * delta.x + delta.y * delta.y);
    // Two equal end points give no direction, and the division by length below needs one.
    if (length <= 0 || color.a == 0) return;
    if (!soft && std::min(width_a, width_b) < 1.0f) {
        // Below a pixel a band keeps one pixel of width and gives up opacity instead.
        color.a =
            static_cast<Uint8>(static_cast<float>(color.a) * std::max(std::min(width_a, width_b), 0.15f));
        width_a = std::max(width_a, 1.0f);
        width_b = std::max(width_b, 1.0f);
    }
    Vec2 along{delta.x / length, delta.y / length}, side{-along.y, along.x};
    // A hard band fades out half a pixel beyond its edge, so its outline is widened by a pixel to
    // take in those columns. A soft band is already at zero on its edge.
    float half_a = width_a * 0.5f, half_b = width_b * 0.5f, fringe = soft ? 0.0f : 1.0f;
    Vec2 ox{static_cast<float>(area_.x), static_cast<float>(area_.y)};
    a = a - ox;
    b = b - ox;
    const Vec2 corners[4] = {a - side * (half_a + fringe), b - side * (half_b + fringe),
                             b + side * (half_b + fringe), a + side * (half_a + fringe)};
    float top = std::min({corners[0].y, corners[1].y, corners[2].y, corners[3].y});
    float bottom = std::max({corners[0].y, corners[1].y, corners[2].y, corners[3].y});
    int y0 = std::max(static_cast<int>(std::floor(top)), 0),
        y1 = std::min(static_cast<int>(std::ceil(bottom)), area_.h);
    for (int y = y0; y < y1; ++y) {
        // A row that crosses no edge keeps left far above right, and the empty column range skips
        // it.
        float py = static_cast<float>(y) + 0.5f, left = 1e9f, right = -1e9f;
        for (int k = 0; k < 4; ++k) {
            // Where this row's centre line crosses each edge of the band's outline.
            Vec2 p = corners[k], q = corners[(k + 1) % 4];
            // Only edges with one end on each side of the row's line count. A level edge never
            // passes, so the division below cannot be by zero.
            if ((p.y > py) == (q.y > py)) continue;
            float x = p.x + (q.x - p.x) * (py - p.y) / (q.y - p.y);
            left = std::min(left, x);
            right = std::max(right, x);
        }
        int x0 = std::max(static_cast<int>(std::floor(left)), 0),
            x1 = std::min(static_cast<int>(std::ceil(right)), area_.w);
        if (x0 >= x1) continue;
        uint8_t* at = row(x0, y, x1 - x0);
        for (int x = x0; x < x1; ++x, at += 4) {
            Vec2 p{static_cast<float>(x) + 0.5f - a.x, py - a.y};
            // The position along the band, 0 at a and 1 at b, blends the half width between the
            // ends: halves of 4 and 2 give 3 midway.
            float t = std::clamp((p.x * along.x + p.y * along.y) / length, 0.0f, 1.0f);
            float half = half_a + (half_b - half_a) * t, off = std::abs(p.x * side.x + p.y * side.y);
            // A hard band of half width 2 is full up to 1.5 from its middle line, half lit at 2
            // and dark at 2.5; a soft one falls evenly from the middle to the edge.
            float share = soft ? 1 - off / half : std::min(half + 0.5f - off, 1.0f);
            if (share > 0) add_pixel(at, color, share);
        }
    }
}

bool LightLayer::prepare_texture() {
    if (texture_ && texture_width_ == area_.w && texture_height_ == area_.h) return true;
    if (texture_) SDL_DestroyTexture(texture_);
    texture_ = SDL_CreateTexture(renderer_, format_, SDL_TEXTUREACCESS_STREAMING, area_.w, area_.h);
    texture_width_ = area_.w;
    texture_height_ = area_.h;
    // After a failure texture_ is null, so the next call tries again although the size is already
    // recorded.
    if (!texture_) return false;
    // On the read-back route the texture carries finished sums that replace the target's pixels;
    // otherwise it carries only light, which the renderer adds.
    SDL_SetTextureBlendMode(texture_, read_back_ ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_ADD);
    return true;
}

void LightLayer::composite() {
    if (!lit_) return;
    lit_ = false;
    // Without a texture the loop still runs and clears the bands, so this frame's light does not
    // carry over to the next.
    bool ready = area_.w > 0 && area_.h > 0 && prepare_texture();
    for (size_t band = 0; band < band_left_.size(); ++band) {
        if (band_left_[band] >= band_right_[band]) continue;
        if (ready) composite_band(static_cast<int>(band));
        int top = static_cast<int>(band) * kBand, bottom = std::min(top + kBand, area_.h);
        for (int y = top; y < bottom; ++y) {
            std::memset(light_.data() + (static_cast<size_t>(y) * area_.w + band_left_[band]) * 4, 0,
                        static_cast<size_t>(band_right_[band] - band_left_[band]) * 4);
        }
        band_left_[band] = area_.w;
        band_right_[band] = 0;
    }
}

void LightLayer::composite_band(int band) {
    int top = band * kBand, height = std::min(kBand, area_.h - top);
    int left = band_left_[static_cast<size_t>(band)], width = band_right_[static_cast<size_t>(band)] - left;
    SDL_Rect local{left, top, width, height}, target{area_.x + left, area_.y + top, width, height};
    size_t pitch = static_cast<size_t>(width) * 4;
    scratch_.resize(pitch * static_cast<size_t>(height));
    // On a software renderer the sum is made here: the target's pixels are read, the light is
    // added, and the result is copied back. If reading fails the band is skipped, and composite()
    // drops its light.
    if (read_back_ &&
        SDL_RenderReadPixels(renderer_, &target, format_, scratch_.data(), static_cast<int>(pitch)) != 0) {
        return;
    }
    for (int y = 0; y < height; ++y) {
        uint8_t* to = scratch_.data() + static_cast<size_t>(y) * pitch;
        const uint8_t* light = light_.data() + (static_cast<size_t>(top + y) * area_.w + left) * 4;
        if (read_back_) {
            add_saturated(to, light, pitch);  // the light's alpha is 0: the target's stays as it was
            continue;
        }
        std::memcpy(to, light, pitch);
        // SDL's additive mode multiplies the source by its alpha first, so the stored 0 would add
        // nothing.
        for (size_t a = 3; a < pitch; a += 4) to[a] = 255;  // the texture adds all of its light
    }
    SDL_UpdateTexture(texture_, &local, scratch_.data(), static_cast<int>(pitch));
    // Both rectangles have the same size, so pixels land one to one; they differ only by the
    // area's position on the target.
    SDL_RenderCopy(renderer_, texture_, &local, &target);
}

}  // namespace astral
