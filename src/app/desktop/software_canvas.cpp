#include "app/desktop/software_canvas.h"

#include <algorithm>
#include <cmath>
#include <utility>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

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
struct FixedPoint {
    int64_t x, y;
};
FixedPoint fixed_point(SDL_FPoint p) {
    constexpr float kFar = 1 << 20;
    return {int64_t{static_cast<int>(std::clamp(p.x, -kFar, kFar))} * 2,
            int64_t{static_cast<int>(std::clamp(p.y, -kFar, kFar))} * 2};
}

int64_t cross(const FixedPoint& a, const FixedPoint& b, int64_t x, int64_t y) {
    return (b.x - a.x) * (y - a.y) - (b.y - a.y) * (x - a.x);
}

/// SDL's top-left rule: pixels whose centre lies on this edge belong to the triangle.
bool top_left(const FixedPoint& a, const FixedPoint& b, bool clockwise) {
    if (clockwise) return (a.y == b.y && a.x < b.x) || b.y < a.y;
    return (a.y == b.y && b.x < a.x) || a.y < b.y;
}

/// n / d rounded down (d > 0, |n| below 2^53): a floating-point quotient, then put right in whole numbers, which
/// is cheaper than an integer division.
int64_t floor_div(int64_t n, int64_t d) {
    auto q = static_cast<int64_t>(static_cast<double>(n) / static_cast<double>(d));
    int64_t r = n - q * d;
    if (r < 0) return q - 1;
    return r >= d ? q + 1 : q;
}

/// SDL's inside test for one edge of a triangle, from a to b, on the rows from `row` on: its edge function at
/// the pixel centre (2 x + 1, 2 row + 1), signed so that inside is positive, plus the top-left rule's bias, must
/// not be negative. The function is linear in x, so the test is `slope * x >= limit`, and `limit` grows by a
/// fixed step from row to row.
struct EdgeTest {
    int64_t slope, limit, limit_step;

    EdgeTest(const FixedPoint& a, const FixedPoint& b, bool clockwise, int row) {
        int64_t sign = clockwise ? 1 : -1;
        int64_t bias = top_left(a, b, clockwise) ? 0 : -1;
        slope = -2 * sign * (b.y - a.y);
        limit = -(sign * cross(a, b, 1, 2 * int64_t{row} + 1) + bias);
        limit_step = -2 * sign * (b.x - a.x);
    }
};

/// An edge's bound on the columns, floor(-limit / |slope|), walked down the rows in whole numbers: it moves by
/// a fixed quotient and remainder. Bounds from the left are negated (x >= ceil(limit / slope)); bounds from the
/// right are not (x <= floor(limit / slope)).
class EdgeWalk {
public:
    EdgeWalk() = default;
    explicit EdgeWalk(const EdgeTest& e) : divisor_(e.slope > 0 ? e.slope : -e.slope) {
        quotient_ = floor_div(-e.limit, divisor_);
        remainder_ = -e.limit - quotient_ * divisor_;
        quotient_step_ = floor_div(-e.limit_step, divisor_);
        remainder_step_ = -e.limit_step - quotient_step_ * divisor_;
    }
    int64_t bound() const { return quotient_; }
    void next_row() {
        remainder_ += remainder_step_;
        int64_t carry = remainder_ >= divisor_;
        quotient_ += quotient_step_ + carry;
        remainder_ -= carry * divisor_;
    }

private:
    int64_t divisor_ = 1, quotient_ = 0, remainder_ = 0, quotient_step_ = 0, remainder_step_ = 0;
};

/// A source of one colour at `alpha` (1 to 254) blended over pixels as SDL's software blit does it. SDL
/// blends with MMX where it has it, else with its portable arithmetic; they round differently.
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

/// SDL's software blit of pixels with their own alpha (ARGB8888) over a row: copied where opaque, left where
/// clear, else BlitMix's arithmetic with the pixel's alpha.
void blit_row(uint32_t* to, const uint32_t* from, int count) {
    int x = 0;
#if defined(__SSE2__) && defined(__MMX__)  // the MMX arithmetic, four pixels at a time
    const __m128i zero = _mm_setzero_si128(), full = _mm_set1_epi16(0xFF), opaque = _mm_set1_epi32(0xFF);
    const __m128i top_lanes = _mm_set_epi16(0xFF, 0, 0, 0, 0xFF, 0, 0, 0);
    // Two pixels in 16-bit lanes: source times its alpha (the top lane times 255), plus what is there times
    // 255 - alpha, each shifted down by 8.
    auto mix = [&](__m128i s, __m128i d) {
        __m128i a = _mm_shufflehi_epi16(_mm_shufflelo_epi16(s, _MM_SHUFFLE(3, 3, 3, 3)), _MM_SHUFFLE(3, 3, 3, 3));
        __m128i taken = _mm_srli_epi16(_mm_mullo_epi16(s, _mm_or_si128(a, top_lanes)), 8);
        __m128i kept = _mm_srli_epi16(_mm_mullo_epi16(d, _mm_xor_si128(a, full)), 8);
        return _mm_add_epi16(taken, kept);
    };
    for (; x + 4 <= count; x += 4) {
        __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + x));
        __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(to + x));
        __m128i mixed = _mm_packus_epi16(mix(_mm_unpacklo_epi8(s, zero), _mm_unpacklo_epi8(d, zero)),
                                         mix(_mm_unpackhi_epi8(s, zero), _mm_unpackhi_epi8(d, zero)));
        __m128i alpha = _mm_srli_epi32(s, 24);
        __m128i is_opaque = _mm_cmpeq_epi32(alpha, opaque), is_clear = _mm_cmpeq_epi32(alpha, zero);
        __m128i result = _mm_or_si128(_mm_and_si128(is_opaque, s), _mm_and_si128(is_clear, d));
        result = _mm_or_si128(result, _mm_andnot_si128(_mm_or_si128(is_opaque, is_clear), mixed));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(to + x), result);
    }
#endif
    for (; x < count; ++x) {
        uint32_t s = from[x], alpha = s >> 24;
        if (alpha == 255) to[x] = s;
        else if (alpha > 0) to[x] = BlitMix(s & kRgbMask, alpha).over(to[x]);
    }
}

/// SDL's software blit of tinted pixels with their own alpha over a row (its general blitter's arithmetic, each
/// step divided by 255 and rounded down): the source times the tint, its colour times its alpha, plus what is
/// there times 255 - alpha.
void blit_tinted_row(uint32_t* to, const uint32_t* from, int count, SDL_Color tint) {
    auto div255 = [](uint32_t t) { return t / 255; };
    int x = 0;
#ifdef __SSE2__
    const __m128i zero = _mm_setzero_si128(), one = _mm_set1_epi16(1), full = _mm_set1_epi16(0xFF);
    const __m128i tint_lanes = _mm_set_epi16(tint.a, tint.r, tint.g, tint.b, tint.a, tint.r, tint.g, tint.b);
    const __m128i top_lanes = _mm_set_epi16(0xFF, 0, 0, 0, 0xFF, 0, 0, 0);
    // t / 255 rounded down is (t + 1 + (t >> 8)) >> 8 for every t up to 255 * 255.
    auto times = [&](__m128i v, __m128i k) {
        __m128i t = _mm_mullo_epi16(v, k);
        return _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(t, one), _mm_srli_epi16(t, 8)), 8);
    };
    auto mix = [&](__m128i s, __m128i d) {  // two pixels in 16-bit lanes
        s = times(s, tint_lanes);
        __m128i a = _mm_shufflehi_epi16(_mm_shufflelo_epi16(s, _MM_SHUFFLE(3, 3, 3, 3)), _MM_SHUFFLE(3, 3, 3, 3));
        s = times(s, _mm_or_si128(_mm_andnot_si128(top_lanes, a), top_lanes));
        return _mm_add_epi16(s, times(d, _mm_xor_si128(a, full)));
    };
    for (; x + 4 <= count; x += 4) {
        __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + x));
        __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(to + x));
        __m128i mixed = _mm_packus_epi16(mix(_mm_unpacklo_epi8(s, zero), _mm_unpacklo_epi8(d, zero)),
                                         mix(_mm_unpackhi_epi8(s, zero), _mm_unpackhi_epi8(d, zero)));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(to + x), mixed);
    }
#endif
    for (; x < count; ++x) {
        uint32_t s = from[x], d = to[x];
        uint32_t alpha = div255((s >> 24) * tint.a), keep = 255 - alpha;
        uint32_t out = (alpha + div255(keep * (d >> 24))) << 24;
        const uint32_t tints[3] = {tint.b, tint.g, tint.r};
        for (int c = 0; c < 3; ++c) {
            uint32_t colour = div255(div255((s >> (8 * c) & 0xFF) * tints[c]) * alpha);
            out |= (colour + div255(keep * (d >> (8 * c) & 0xFF))) << (8 * c);
        }
        to[x] = out;
    }
}

/// A triangle's vertices as SDL's software renderer takes them, and twice its area (signed by its turn).
struct Triangle {
    FixedPoint d[3];
    int64_t area;  ///< not signed
    bool clockwise;

    explicit Triangle(const SDL_FPoint (&points)[3])
        : d{fixed_point(points[0]), fixed_point(points[1]), fixed_point(points[2])} {
        int64_t signed_area = cross(d[0], d[1], d[2].x, d[2].y);
        area = signed_area < 0 ? -signed_area : signed_area;
        clockwise = signed_area > 0;
    }
};

/// Rows [first, last) between two bounds, within the columns [x0, x1); the walks end on row `last`.
template <class Fill>
void walk_rows(EdgeWalk& from_left, EdgeWalk& from_right, int first, int last, int x0, int x1, Fill& fill) {
    EdgeWalk left_walk = from_left, right_walk = from_right;  // kept in registers along the rows
    for (int y = first; y < last; ++y) {
        int64_t left = std::max(int64_t{x0}, -left_walk.bound()), end = std::min(int64_t{x1}, right_walk.bound() + 1);
        if (left < end) fill(y, static_cast<int>(left), static_cast<int>(end));
        left_walk.next_row();
        right_walk.next_row();
    }
    from_left = left_walk;
    from_right = right_walk;
}

/// Calls `fill(y, left, end)` for each row of the triangle's pixels as SDL covers them, inside `clip`: columns
/// [left, end) of row y.
template <class Fill>
void walk_triangle(const Triangle& triangle, const SDL_Rect& clip, Fill fill) {
    const FixedPoint* d = triangle.d;
    // The bounding box in whole pixels, [x0, x1) by [y0, y1), cut to the clip.
    auto pixel_of = [](int64_t fixed) { return static_cast<int>(fixed / 2); };
    int x0 = std::max(pixel_of(std::min({d[0].x, d[1].x, d[2].x})), clip.x);
    int x1 = std::min(pixel_of(std::max({d[0].x, d[1].x, d[2].x})), clip.x + clip.w);
    int y0 = std::max(pixel_of(std::min({d[0].y, d[1].y, d[2].y})), clip.y);
    int y1 = std::min(pixel_of(std::max({d[0].y, d[1].y, d[2].y})), clip.y + clip.h);
    if (x0 >= x1 || y0 >= y1) return;
    bool clockwise = triangle.clockwise;
    // Edge k is the one facing vertex k. Pixel centres lie on odd rows and vertices on even ones, so a row
    // never passes through a vertex: above the middle vertex only the long edge and the edge from the top
    // vertex bound it, below only the long edge and the edge to the bottom one.
    int top = 0, middle = 1, bottom = 2;
    if (d[middle].y < d[top].y) std::swap(top, middle);
    if (d[bottom].y < d[middle].y) std::swap(middle, bottom);
    if (d[middle].y < d[top].y) std::swap(top, middle);
    int middle_row = std::clamp(pixel_of(d[middle].y), y0, y1);
    auto edge = [&](int facing, int row) { return EdgeTest(d[(facing + 1) % 3], d[(facing + 2) % 3], clockwise, row); };
    EdgeTest long_edge = edge(middle, y0);
    EdgeWalk long_walk(long_edge);
    int long_row = y0;  // where long_walk is
    // The rows [first, last) between the long edge and `side`, walked from `first`.
    auto rows = [&](int first, int last, const EdgeTest& side) {
        if (first >= last || (side.slope > 0) == (long_edge.slope > 0) || side.slope == 0) return;
        if (long_row != first) long_walk = EdgeWalk(edge(middle, first));
        EdgeWalk side_walk(side);
        if (long_edge.slope > 0) walk_rows(long_walk, side_walk, first, last, x0, x1, fill);
        else walk_rows(side_walk, long_walk, first, last, x0, x1, fill);
        long_row = last;
    };
    rows(y0, middle_row, edge(bottom, y0));
    rows(middle_row, y1, edge(top, middle_row));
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

void SoftwareCanvas::fill_triangle(const SDL_FPoint (&points)[3], SDL_Color color, bool blend) {
    Triangle triangle(points);
    int alpha = blend ? color.a : 255;
    uint32_t rgb = (uint32_t{color.r} << 16) | (uint32_t{color.g} << 8) | color.b;
    if (triangle.area == 0 || alpha == 0) return;
    uint8_t* pixels = pixel(0, 0);
    ptrdiff_t pitch = surface_->pitch;
    if (alpha == 255) {
        walk_triangle(triangle, clip_, [pixels, pitch, opaque = rgb | 0xFF000000u](int y, int left, int end) {
            auto* row = reinterpret_cast<uint32_t*>(pixels + y * pitch);
            for (uint32_t* p = row + left; p < row + end; ++p) *p = opaque;
        });
        return;
    }
    BlitMix mix(rgb, static_cast<uint32_t>(alpha));
    walk_triangle(triangle, clip_, [pixels, pitch, mix](int y, int left, int end) {
        auto* row = reinterpret_cast<uint32_t*>(pixels + y * pitch);
        for (uint32_t* p = row + left; p < row + end; ++p) *p = mix.over(*p);
    });
}

void SoftwareCanvas::fill_shaded_triangle(const SDL_FPoint (&points)[3], const SDL_Color (&colors)[3], bool blend) {
    Triangle triangle(points);
    if (triangle.area == 0) return;
    // Each channel at a pixel is SDL's (w0 c0 + w1 c1 + w2 c2) / area, rounded down, with w_k the edge function
    // of the edge facing vertex k. Along a row its numerator grows by a fixed step, so the quotient is walked in
    // whole numbers, as the edges are.
    const FixedPoint* d = triangle.d;
    int64_t sign = triangle.clockwise ? 1 : -1, area = triangle.area;
    int64_t step[4] = {};  // the numerator's growth from one column to the next, per channel (r, g, b, a)
    auto channel = [&](int k, int c) -> int64_t {
        const SDL_Color& col = colors[k];
        return c == 0 ? col.r : c == 1 ? col.g : c == 2 ? col.b : col.a;
    };
    int64_t slope[3];
    for (int k = 0; k < 3; ++k) {
        slope[k] = -2 * sign * (d[(k + 2) % 3].y - d[(k + 1) % 3].y);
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
    walk_triangle(triangle, clip_, [&](int y, int left, int end) {
        if (first_row < 0) {
            first_row = y;
            for (int k = 0; k < 3; ++k) {
                const FixedPoint &a = d[(k + 1) % 3], &b = d[(k + 2) % 3];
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
            uint32_t rgb = static_cast<uint32_t>(quotient[0]) << 16 | static_cast<uint32_t>(quotient[1]) << 8 |
                           static_cast<uint32_t>(quotient[2]);
            if (!blend || alpha == 255) row[x] = rgb | 0xFF000000u;
            else if (alpha > 0) row[x] = BlitMix(rgb, alpha).over(row[x]);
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
    // SDL's blended fill: the colour premultiplied by its alpha, plus what is there times 255 - alpha, each
    // divided by 255 and rounded down.
    auto mul = [](unsigned a, unsigned b) { return a * b / 255; };
    unsigned keep = 255u - color.a;
    uint32_t added = (mul(color.r, color.a) << 16) | (mul(color.g, color.a) << 8) | mul(color.b, color.a) |
                     (uint32_t{color.a} << 24);
    for (int y = cut.y; y < cut.y + cut.h; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(pixel(cut.x, y));
        int x = 0;
#ifdef __SSE2__
        const __m128i zero = _mm_setzero_si128(), keep_lanes = _mm_set1_epi16(static_cast<short>(keep));
        const __m128i one = _mm_set1_epi16(1), add_lanes = _mm_set1_epi32(static_cast<int>(added));
        // t / 255 rounded down is (t + 1 + (t >> 8)) >> 8 for every t up to 255 * 255.
        auto kept = [&](__m128i v) {
            __m128i t = _mm_mullo_epi16(v, keep_lanes);
            return _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(t, one), _mm_srli_epi16(t, 8)), 8);
        };
        for (; x + 4 <= cut.w; x += 4) {
            __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + x));
            __m128i k = _mm_packus_epi16(kept(_mm_unpacklo_epi8(d, zero)), kept(_mm_unpackhi_epi8(d, zero)));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(row + x), _mm_add_epi32(k, add_lanes));
        }
#endif
        for (; x < cut.w; ++x) {
            uint32_t p = row[x];
            row[x] = added + ((mul(keep, p >> 24) << 24) | (mul(keep, p >> 16 & 0xFF) << 16) |
                              (mul(keep, p >> 8 & 0xFF) << 8) | mul(keep, p & 0xFF));
        }
    }
}

void SoftwareCanvas::blend_pixels(const uint32_t* pixels, int width, int height, SDL_FPoint at, SDL_Color tint) {
    SDL_Rect whole{static_cast<int>(at.x), static_cast<int>(at.y), width, height}, cut{};
    if (!SDL_IntersectRect(&whole, &clip_, &cut)) return;
    bool tinted = tint.r != 255 || tint.g != 255 || tint.b != 255 || tint.a != 255;
    for (int y = cut.y; y < cut.y + cut.h; ++y) {
        const uint32_t* from = pixels + static_cast<size_t>(y - whole.y) * width + (cut.x - whole.x);
        auto* to = reinterpret_cast<uint32_t*>(pixel(cut.x, y));
        if (tinted) blit_tinted_row(to, from, cut.w, tint);
        else blit_row(to, from, cut.w);
    }
}

}  // namespace astral
