/*
 * Blends rows of ARGB8888 pixels in place, through three independent entry points: a plain blit, a
 * tinted blit and a one-colour fill. Where SSE2 allows, each takes four pixels per step, and a
 * scalar loop finishes the rest, or the whole row without it. Which pixels fall to which loop
 * depends only on the row's length, so both must round alike or the tail would differ in shade.
 */
#include "app/desktop/sdl_blend.h"

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace astral {
namespace {

#ifdef __SSE2__
/// t / 255 rounded down, in each 16-bit lane holding a product of two bytes: (t + 1 + (t >> 8)) >> 8.
__m128i times_div255(__m128i v, __m128i k) {
    // The largest product, 255 * 255 = 65025, gives 65025 + 1 + 254 = 65280, which still fits a
    // 16-bit lane and shifts down to 255. At the rounding edge, 254 gives 0 and 255 gives 1.
    __m128i t = _mm_mullo_epi16(v, k);
    return _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(t, _mm_set1_epi16(1)), _mm_srli_epi16(t, 8)), 8);
}
#endif

}  // namespace

// The vector path needs __MMX__ as well as SSE2 because BlitMix, which does the tail, rounds this
// way only under __MMX__.
void blit_row(uint32_t* to, const uint32_t* from, int count) {
    int x = 0;
#if defined(__SSE2__) && defined(__MMX__)  // the MMX arithmetic, four pixels at a time
    const __m128i zero = _mm_setzero_si128(), full = _mm_set1_epi16(0xFF), opaque = _mm_set1_epi32(0xFF);
    const __m128i top_lanes = _mm_set_epi16(0xFF, 0, 0, 0, 0xFF, 0, 0, 0);
    // Two pixels in 16-bit lanes: source times its alpha (the top lane times 255), plus what is there times
    // 255 - alpha, each shifted down by 8.
    auto mix = [&](__m128i s, __m128i d) {
        // Copies each pixel's alpha, its lane 3, over all four of its lanes.
        __m128i a =
            _mm_shufflehi_epi16(_mm_shufflelo_epi16(s, _MM_SHUFFLE(3, 3, 3, 3)), _MM_SHUFFLE(3, 3, 3, 3));
        __m128i taken = _mm_srli_epi16(_mm_mullo_epi16(s, _mm_or_si128(a, top_lanes)), 8);
        // For a byte, xor with 255 is 255 - a.
        __m128i kept = _mm_srli_epi16(_mm_mullo_epi16(d, _mm_xor_si128(a, full)), 8);
        return _mm_add_epi16(taken, kept);
    };
    for (; x + 4 <= count; x += 4) {
        __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + x));
        __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(to + x));
        __m128i mixed = _mm_packus_epi16(mix(_mm_unpacklo_epi8(s, zero), _mm_unpacklo_epi8(d, zero)),
                                         mix(_mm_unpackhi_epi8(s, zero), _mm_unpackhi_epi8(d, zero)));
        __m128i alpha = _mm_srli_epi32(s, 24);
        // Shifting by 8 instead of dividing by 255 loses a little: an opaque 255 would come out as
        // 255 * 255 >> 8 = 254, and so would a 255 under a clear pixel. Both cases therefore
        // bypass the mix and take s or d whole.
        __m128i is_opaque = _mm_cmpeq_epi32(alpha, opaque), is_clear = _mm_cmpeq_epi32(alpha, zero);
        __m128i result = _mm_or_si128(_mm_and_si128(is_opaque, s), _mm_and_si128(is_clear, d));
        result = _mm_or_si128(result, _mm_andnot_si128(_mm_or_si128(is_opaque, is_clear), mixed));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(to + x), result);
    }
#endif
    for (; x < count; ++x) {
        uint32_t s = from[x], alpha = s >> 24;
        if (alpha == 255)
            to[x] = s;
        else if (alpha > 0)
            to[x] = BlitMix(s & 0xFFFFFF, alpha).over(to[x]);
    }
}

void blit_tinted_row(uint32_t* to, const uint32_t* from, int count, SDL_Color tint) {
    auto div255 = [](uint32_t t) { return t / 255; };
    int x = 0;
#ifdef __SSE2__
    const __m128i zero = _mm_setzero_si128(), full = _mm_set1_epi16(0xFF);
    // The arguments run from the top lane down, so each pixel's lanes are b, g, r, a from the
    // bottom, as the bytes unpack.
    const __m128i tint_lanes = _mm_set_epi16(tint.a, tint.r, tint.g, tint.b, tint.a, tint.r, tint.g, tint.b);
    const __m128i top_lanes = _mm_set_epi16(0xFF, 0, 0, 0, 0xFF, 0, 0, 0);
    auto mix = [&](__m128i s, __m128i d) {  // two pixels in 16-bit lanes
        // The tint scales the alpha too, so the alpha spread below is already the tinted one.
        s = times_div255(s, tint_lanes);
        __m128i a =
            _mm_shufflehi_epi16(_mm_shufflelo_epi16(s, _MM_SHUFFLE(3, 3, 3, 3)), _MM_SHUFFLE(3, 3, 3, 3));
        // The top lane is multiplied by 255 instead of a, which keeps the alpha as it is;
        // otherwise an alpha of 128 would shrink to 128 * 128 / 255 = 64.
        s = times_div255(s, _mm_or_si128(_mm_andnot_si128(top_lanes, a), top_lanes));
        return _mm_add_epi16(s, times_div255(d, _mm_xor_si128(a, full)));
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
        // The tint and the alpha are divided out separately, as in the vector path. With 100
        // tinted by 99 at alpha 254, 9900 / 255 = 38 and then 38 * 254 / 255 = 37, while one
        // combined division would give 38.
        for (int c = 0; c < 3; ++c) {
            uint32_t colour = div255(div255((s >> (8 * c) & 0xFF) * tints[c]) * alpha);
            out |= (colour + div255(keep * (d >> (8 * c) & 0xFF))) << (8 * c);
        }
        to[x] = out;
    }
}

void blend_fill_row(uint32_t* row, int count, SDL_Color color) {
    auto mul = [](unsigned a, unsigned b) { return a * b / 255; };
    // At alpha 0 keep is 255 and the row stays as it is; at 255 it is 0 and the colour replaces
    // the row.
    unsigned keep = 255u - color.a;
    uint32_t added = (mul(color.r, color.a) << 16) | (mul(color.g, color.a) << 8) | mul(color.b, color.a) |
                     (uint32_t{color.a} << 24);
    int x = 0;
#ifdef __SSE2__
    const __m128i zero = _mm_setzero_si128(), keep_lanes = _mm_set1_epi16(static_cast<short>(keep));
    const __m128i add_lanes = _mm_set1_epi32(static_cast<int>(added));
    for (; x + 4 <= count; x += 4) {
        __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + x));
        __m128i k = _mm_packus_epi16(times_div255(_mm_unpacklo_epi8(d, zero), keep_lanes),
                                     times_div255(_mm_unpackhi_epi8(d, zero), keep_lanes));
        // Whole 32-bit words can be added because no channel carries into the next: the colour's
        // share is at most color.a and the kept share at most 255 - color.a. White at alpha 128
        // over white is 128 + 127 = 255.
        _mm_storeu_si128(reinterpret_cast<__m128i*>(row + x), _mm_add_epi32(k, add_lanes));
    }
#endif
    for (; x < count; ++x) {
        uint32_t p = row[x];
        row[x] = added + ((mul(keep, p >> 24) << 24) | (mul(keep, p >> 16 & 0xFF) << 16) |
                          (mul(keep, p >> 8 & 0xFF) << 8) | mul(keep, p & 0xFF));
    }
}

}  // namespace astral
