#include "app/desktop/software_canvas.h"

#include <algorithm>
#include <cmath>

namespace astral {
namespace {

constexpr uint32_t kRgbMask = 0xFFFFFF;

/// Red, green and blue where ARGB8888 and RGB888 keep them, 4 bytes a pixel, and bytes in memory as in a
/// little-endian word: the layouts written here.
bool writable_format(const SDL_Surface* surface) {
    const SDL_PixelFormat* f = surface ? surface->format : nullptr;
    return f && SDL_BYTEORDER == SDL_LIL_ENDIAN && f->BytesPerPixel == 4 && f->Rmask == 0xFF0000 &&
           f->Gmask == 0xFF00 && f->Bmask == 0xFF;
}

/// A vertex as SDL's software renderer takes it: cut to a whole pixel, then doubled so that pixel centres
/// (2 x + 1) are whole numbers. Far-off points are pulled in first, where nothing they cover can show.
SDL_Point fixed_point(SDL_FPoint p) {
    constexpr float kFar = 1 << 20;
    return {static_cast<int>(std::clamp(p.x, -kFar, kFar)) * 2, static_cast<int>(std::clamp(p.y, -kFar, kFar)) * 2};
}

int64_t cross(SDL_Point a, SDL_Point b, int64_t x, int64_t y) {
    return int64_t{b.x - a.x} * (y - a.y) - int64_t{b.y - a.y} * (x - a.x);
}

/// SDL's top-left rule: pixels whose centre lies on this edge belong to the triangle.
bool top_left(SDL_Point a, SDL_Point b, bool clockwise) {
    if (clockwise) return (a.y == b.y && a.x < b.x) || b.y < a.y;
    return (a.y == b.y && b.x < a.x) || a.y < b.y;
}

int64_t floor_div(int64_t n, int64_t d) {  // d > 0
    int64_t q = n / d;
    return q * d > n ? q - 1 : q;
}

/// One edge of a triangle as a bound on the columns of each row, walked down the rows in whole numbers.
/// A pixel of column x is inside the edge when `slope * x >= limit`; `limit` grows by a fixed step from row to
/// row, so the bound, floor(-limit / |slope|), moves by a fixed quotient and remainder.
class EdgeWalk {
public:
    /// The edge from a to b, for rows from `row` on: SDL's edge function at the pixel centre (2 x + 1,
    /// 2 row + 1), signed so that inside is positive, plus the top-left rule's bias, must not be negative.
    EdgeWalk(SDL_Point a, SDL_Point b, bool clockwise, int row) {
        int64_t sign = clockwise ? 1 : -1;
        int64_t bias = top_left(a, b, clockwise) ? 0 : -1;
        // sign * cross(a, b, 2 x + 1, py) + bias >= 0 is (2 m) x >= limit, cross being linear in x.
        int64_t m = -sign * (b.y - a.y);
        slope_ = 2 * m;
        int64_t limit = -(sign * cross(a, b, 1, 2 * int64_t{row} + 1) + bias);
        int64_t limit_step = -2 * sign * (b.x - a.x);
        if (slope_ == 0) {
            level_limit_ = limit;
            level_step_ = limit_step;
            return;
        }
        divisor_ = slope_ > 0 ? slope_ : -slope_;
        quotient_ = floor_div(-limit, divisor_);
        remainder_ = -limit - quotient_ * divisor_;
        quotient_step_ = floor_div(-limit_step, divisor_);
        remainder_step_ = -limit_step - quotient_step_ * divisor_;
    }

    /// Narrows [left, right] to this edge's inside on the current row.
    void bound(int64_t& left, int64_t& right) const {
        if (slope_ > 0) left = std::max(left, -quotient_);   // x >= ceil(limit / slope)
        else if (slope_ < 0) right = std::min(right, quotient_);  // x <= floor(limit / slope)
        else if (level_limit_ > 0) right = left - 1;  // the outer side of a level edge: no pixel
    }
    void next_row() {
        if (slope_ == 0) {
            level_limit_ += level_step_;
            return;
        }
        quotient_ += quotient_step_;
        remainder_ += remainder_step_;
        if (remainder_ >= divisor_) {
            ++quotient_;
            remainder_ -= divisor_;
        }
    }

private:
    int64_t slope_ = 0;
    int64_t divisor_ = 1, quotient_ = 0, remainder_ = 0, quotient_step_ = 0, remainder_step_ = 0;
    int64_t level_limit_ = 0, level_step_ = 0;
};

/// The source's share of SDL's software blit at `alpha` (1 to 254): `s a >> 8` in each colour channel, and
/// the top byte's `255 a >> 8`.
uint32_t blit_source(uint32_t rgb, uint32_t alpha) {
    uint32_t rb = ((rgb & 0xFF00FF) * alpha >> 8) & 0xFF00FF, g = ((rgb & 0xFF00) >> 8) * alpha & 0xFF00;
    return rb | g | (alpha * 255 >> 8) << 24;
}

/// A pixel under a blit: the source's share plus `d (255 - a) >> 8` of what is there, channel by channel.
uint32_t blit_blend(uint32_t destination, uint32_t source_share, uint32_t keep) {
    uint32_t rb = ((destination & 0xFF00FF) * keep >> 8) & 0xFF00FF;
    uint32_t ag = (((destination >> 8) & 0xFF00FF) * keep) & 0xFF00FF00;
    return source_share + (rb | ag);
}

}  // namespace

std::unique_ptr<SoftwareCanvas> SoftwareCanvas::attach(SDL_Renderer* renderer, SDL_Surface* surface) {
    SDL_RendererInfo info{};
    if (!renderer || SDL_GetRendererInfo(renderer, &info) != 0 || !(info.flags & SDL_RENDERER_SOFTWARE)) {
        return nullptr;
    }
    SDL_Window* window = surface ? nullptr : SDL_RenderGetWindow(renderer);
    if (window) {
        SDL_RenderFlush(renderer);
        surface = SDL_GetWindowSurface(window);
    }
    std::unique_ptr<SoftwareCanvas> canvas(new SoftwareCanvas(renderer, window, nullptr));
    if (!canvas->probe(surface)) return nullptr;
    return canvas;
}

bool SoftwareCanvas::probe(SDL_Surface* surface) {
    surface_ = nullptr;
    if (!writable_format(surface) || surface->w < 1 || surface->h < 1) return false;
    SDL_Rect clip{};
    SDL_RenderGetClipRect(renderer_, &clip);
    bool clipped = SDL_RenderIsClipEnabled(renderer_) == SDL_TRUE;
    Uint8 r = 0, g = 0, b = 0, a = 0;
    SDL_GetRenderDrawColor(renderer_, &r, &g, &b, &a);
    SDL_BlendMode mode = SDL_BLENDMODE_NONE;
    SDL_GetRenderDrawBlendMode(renderer_, &mode);

    // Two colours in turn at the top-left pixel, each must show in the surface; the pixel is read and put back
    // through the renderer, wherever it really draws.
    SDL_Rect one{0, 0, 1, 1};
    uint32_t before = 0;
    SDL_RenderSetClipRect(renderer_, nullptr);
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
    bool lands = SDL_RenderReadPixels(renderer_, &one, SDL_PIXELFORMAT_ARGB8888, &before, 4) == 0;
    auto draw = [&](uint32_t rgb) {
        SDL_SetRenderDrawColor(renderer_, rgb >> 16 & 0xFF, rgb >> 8 & 0xFF, rgb & 0xFF, 255);
        SDL_RenderFillRect(renderer_, &one);
        SDL_RenderFlush(renderer_);
    };
    for (uint32_t probe : {0x5A3C1Eu, 0x1E3C5Au}) {
        if (!lands) break;
        draw(probe);
        lands = (*static_cast<const uint32_t*>(surface->pixels) & kRgbMask) == probe;
    }
    draw(before);

    SDL_RenderSetClipRect(renderer_, clipped ? &clip : nullptr);
    SDL_SetRenderDrawColor(renderer_, r, g, b, a);
    SDL_SetRenderDrawBlendMode(renderer_, mode);
    if (lands) surface_ = surface;
    return lands;
}

bool SoftwareCanvas::begin() {
    SDL_RenderFlush(renderer_);
    if (window_) {
        SDL_Surface* surface = SDL_GetWindowSurface(window_);
        if (surface != surface_ && !probe(surface)) return false;
    }
    if (!surface_ || SDL_GetRenderTarget(renderer_)) return false;
    float scale_x = 1, scale_y = 1;
    SDL_RenderGetScale(renderer_, &scale_x, &scale_y);
    SDL_Rect viewport{};
    SDL_RenderGetViewport(renderer_, &viewport);
    if (scale_x != 1 || scale_y != 1 || viewport.x != 0 || viewport.y != 0) return false;
    SDL_Rect whole{0, 0, surface_->w, surface_->h};
    clip_ = whole;
    if (SDL_RenderIsClipEnabled(renderer_) == SDL_TRUE) {
        SDL_Rect clip{};
        SDL_RenderGetClipRect(renderer_, &clip);
        if (!SDL_IntersectRect(&clip, &whole, &clip_)) clip_ = {0, 0, 0, 0};
    }
    return true;
}

uint8_t* SoftwareCanvas::pixel(int x, int y) const {
    return static_cast<uint8_t*>(surface_->pixels) + static_cast<size_t>(y) * surface_->pitch +
           static_cast<size_t>(x) * 4;
}

void SoftwareCanvas::fill_span(int y, int left, int right, uint32_t color, int alpha) {
    auto* row = reinterpret_cast<uint32_t*>(pixel(0, y));
    if (alpha == 255) {
        std::fill(row + left, row + right + 1, color);
        return;
    }
    uint32_t share = blit_source(color & kRgbMask, static_cast<uint32_t>(alpha)), keep = 255u - alpha;
    for (int x = left; x <= right; ++x) row[x] = blit_blend(row[x], share, keep);
}

void SoftwareCanvas::fill_triangle(const SDL_FPoint (&points)[3], SDL_Color color, bool blend) {
    const SDL_Point d[3] = {fixed_point(points[0]), fixed_point(points[1]), fixed_point(points[2])};
    int64_t area = cross(d[0], d[1], d[2].x, d[2].y);
    int alpha = blend ? color.a : 255;
    if (area == 0 || alpha == 0) return;
    // The bounding box in whole pixels, [x0, x1) by [y0, y1), cut to the clip.
    int x0 = std::max(std::min({d[0].x, d[1].x, d[2].x}) / 2, clip_.x);
    int x1 = std::min(std::max({d[0].x, d[1].x, d[2].x}) / 2, clip_.x + clip_.w);
    int y0 = std::max(std::min({d[0].y, d[1].y, d[2].y}) / 2, clip_.y);
    int y1 = std::min(std::max({d[0].y, d[1].y, d[2].y}) / 2, clip_.y + clip_.h);
    if (x0 >= x1 || y0 >= y1) return;
    bool clockwise = area > 0;
    EdgeWalk edges[3] = {EdgeWalk(d[1], d[2], clockwise, y0), EdgeWalk(d[2], d[0], clockwise, y0),
                         EdgeWalk(d[0], d[1], clockwise, y0)};
    auto mapped = (uint32_t{color.r} << 16) | (uint32_t{color.g} << 8) | color.b | 0xFF000000u;
    for (int y = y0; y < y1; ++y) {
        int64_t left = x0, right = x1 - 1;
        for (EdgeWalk& e : edges) {
            e.bound(left, right);
            e.next_row();
        }
        if (left <= right) fill_span(y, static_cast<int>(left), static_cast<int>(right), mapped, alpha);
    }
}

void SoftwareCanvas::blend_rect(const SDL_FRect& rect, SDL_Color color) {
    SDL_Rect whole{static_cast<int>(rect.x), static_cast<int>(rect.y), std::max(static_cast<int>(rect.w), 1),
                   std::max(static_cast<int>(rect.h), 1)};
    SDL_Rect cut{};
    if (color.a == 0 || !SDL_IntersectRect(&whole, &clip_, &cut)) return;
    // SDL's blended fill: the colour premultiplied by its alpha, what is there kept by 255 - alpha, each / 255.
    auto mul = [](unsigned a, unsigned b) { return a * b / 255; };
    unsigned keep = 255u - color.a;
    uint32_t added = (mul(color.r, color.a) << 16) | (mul(color.g, color.a) << 8) | mul(color.b, color.a) |
                     (uint32_t{color.a} << 24);
    uint8_t kept[256];
    for (unsigned v = 0; v < 256; ++v) kept[v] = static_cast<uint8_t>(mul(keep, v));
    for (int y = cut.y; y < cut.y + cut.h; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(pixel(cut.x, y));
        for (int x = 0; x < cut.w; ++x) {
            uint32_t p = row[x];
            row[x] = added + ((uint32_t{kept[p >> 24]} << 24) | (uint32_t{kept[p >> 16 & 0xFF]} << 16) |
                              (uint32_t{kept[p >> 8 & 0xFF]} << 8) | kept[p & 0xFF]);
        }
    }
}

}  // namespace astral
