#include "app/desktop/software_canvas.h"

#include <algorithm>

#include "app/desktop/sdl_blend.h"
#include "app/desktop/triangle_rows.h"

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

    // Two colours in turn at the top-left pixel, each must show in the surface; the pixel is read and put
    // back through the renderer, wherever it really draws.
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

void SoftwareCanvas::fill_triangle(const SDL_FPoint (&points)[3], SDL_Color color, bool blend) {
    TriangleRows triangle(points);
    int alpha = blend ? color.a : 255;
    uint32_t rgb = (uint32_t{color.r} << 16) | (uint32_t{color.g} << 8) | color.b;
    if (alpha == 0) return;
    uint8_t* pixels = pixel(0, 0);
    ptrdiff_t pitch = surface_->pitch;
    if (alpha == 255) {
        triangle.for_each_row(clip_, [pixels, pitch, opaque = rgb | 0xFF000000u](int y, int left, int end) {
            auto* row = reinterpret_cast<uint32_t*>(pixels + y * pitch);
            for (uint32_t* p = row + left; p < row + end; ++p) *p = opaque;
        });
        return;
    }
    BlitMix mix(rgb, static_cast<uint32_t>(alpha));
    triangle.for_each_row(clip_, [pixels, pitch, mix](int y, int left, int end) {
        auto* row = reinterpret_cast<uint32_t*>(pixels + y * pitch);
        for (uint32_t* p = row + left; p < row + end; ++p) *p = mix.over(*p);
    });
}

void SoftwareCanvas::fill_shaded_triangle(const SDL_FPoint (&points)[3], const SDL_Color (&colors)[3],
                                          bool blend) {
    TriangleRows triangle(points);
    if (triangle.area() == 0) return;
    // Each channel at a pixel is SDL's (w0 c0 + w1 c1 + w2 c2) / area, rounded down, with w_k the edge
    // function of the edge facing vertex k. Along a row its numerator grows by a fixed step, so the quotient
    // is walked in whole numbers, as the edges are.
    int64_t sign = triangle.clockwise() ? 1 : -1, area = triangle.area();
    int64_t step[4] = {};  // the numerator's growth from one column to the next, per channel (r, g, b, a)
    auto channel = [&](int k, int c) -> int64_t {
        const SDL_Color& col = colors[k];
        return c == 0 ? col.r : c == 1 ? col.g : c == 2 ? col.b : col.a;
    };
    int64_t slope[3];
    for (int k = 0; k < 3; ++k) {
        slope[k] = -2 * sign * (triangle.vertex((k + 2) % 3).y - triangle.vertex((k + 1) % 3).y);
        for (int c = 0; c < 4; ++c) step[c] += channel(k, c) * slope[k];
    }
    int64_t step_quotient[4], step_remainder[4];
    for (int c = 0; c < 4; ++c) {
        step_quotient[c] = floor_div(step[c], area);
        step_remainder[c] = step[c] - step_quotient[c] * area;
    }
    // The numerator at column 0 of a row, which grows by a fixed step from row to row.
    int64_t at_zero[4] = {}, row_step[4] = {};
    int first_row = -1;
    triangle.for_each_row(clip_, [&](int y, int left, int end) {
        if (first_row < 0) {
            first_row = y;
            for (int k = 0; k < 3; ++k) {
                const FixedPoint &a = triangle.vertex((k + 1) % 3), &b = triangle.vertex((k + 2) % 3);
                int64_t w = sign * cross(a, b, 1, 2 * int64_t{y} + 1), w_step = 2 * sign * (b.x - a.x);
                for (int c = 0; c < 4; ++c) {
                    at_zero[c] += channel(k, c) * w;
                    row_step[c] += channel(k, c) * w_step;
                }
            }
        }
        int64_t quotient[4], remainder[4];
        for (int c = 0; c < 4; ++c) {
            int64_t numerator = at_zero[c] + row_step[c] * (y - first_row) + step[c] * left;
            quotient[c] = floor_div(numerator, area);
            remainder[c] = numerator - quotient[c] * area;
        }
        auto* row = reinterpret_cast<uint32_t*>(pixel(0, y));
        for (int x = left; x < end; ++x) {
            auto alpha = static_cast<uint32_t>(quotient[3]);
            uint32_t rgb = static_cast<uint32_t>(quotient[0]) << 16 |
                           static_cast<uint32_t>(quotient[1]) << 8 | static_cast<uint32_t>(quotient[2]);
            if (!blend || alpha == 255)
                row[x] = rgb | 0xFF000000u;
            else if (alpha > 0)
                row[x] = BlitMix(rgb, alpha).over(row[x]);
            for (int c = 0; c < 4; ++c) {
                quotient[c] += step_quotient[c];
                remainder[c] += step_remainder[c];
                if (remainder[c] >= area) {
                    ++quotient[c];
                    remainder[c] -= area;
                }
            }
        }
    });
}

void SoftwareCanvas::blend_rect(const SDL_FRect& rect, SDL_Color color) {
    SDL_Rect whole{static_cast<int>(rect.x), static_cast<int>(rect.y), std::max(static_cast<int>(rect.w), 1),
                   std::max(static_cast<int>(rect.h), 1)};
    SDL_Rect cut{};
    if (color.a == 0 || !SDL_IntersectRect(&whole, &clip_, &cut)) return;
    for (int y = cut.y; y < cut.y + cut.h; ++y)
        blend_fill_row(reinterpret_cast<uint32_t*>(pixel(cut.x, y)), cut.w, color);
}

void SoftwareCanvas::blend_pixels(const uint32_t* pixels, int width, int height, SDL_FPoint at,
                                  SDL_Color tint) {
    SDL_Rect whole{static_cast<int>(at.x), static_cast<int>(at.y), width, height}, cut{};
    if (!SDL_IntersectRect(&whole, &clip_, &cut)) return;
    bool tinted = tint.r != 255 || tint.g != 255 || tint.b != 255 || tint.a != 255;
    for (int y = cut.y; y < cut.y + cut.h; ++y) {
        const uint32_t* from = pixels + static_cast<size_t>(y - whole.y) * width + (cut.x - whole.x);
        auto* to = reinterpret_cast<uint32_t*>(pixel(cut.x, y));
        if (tinted)
            blit_tinted_row(to, from, cut.w, tint);
        else
            blit_row(to, from, cut.w);
    }
}

}  // namespace astral
