#include "app/desktop/software_canvas.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "app/desktop/software_target.h"

namespace astral {
namespace {

/// Two software targets cleared alike: SDL's renderer draws on one, the canvas on the other, and every pixel
/// must come out the same.
class SoftwareCanvasTest : public ::testing::Test {
protected:
    testing::SoftwareTarget sdl, direct;
    std::unique_ptr<SoftwareCanvas> canvas;
    std::mt19937 random{20261224};

    void SetUp() override {
        ASSERT_TRUE(sdl.renderer() && direct.renderer()) << SDL_GetError();
        canvas = SoftwareCanvas::attach(direct.renderer(), direct.surface());
        ASSERT_TRUE(canvas);
        // A backdrop of many colours, so that blending shows every channel's arithmetic.
        for (SDL_Renderer* r : {sdl.renderer(), direct.renderer()}) {
            for (int band = 0; band < 32; ++band) {
                SDL_SetRenderDrawColor(r, static_cast<Uint8>(band * 8), static_cast<Uint8>(255 - band * 5),
                                       static_cast<Uint8>(band * 37 % 256), 255);
                SDL_Rect rect{0, band * 30, testing::SoftwareTarget::kWidth, 30};
                SDL_RenderFillRect(r, &rect);
            }
            SDL_RenderFlush(r);
        }
    }
    void clip_both(const SDL_Rect* clip) {
        SDL_RenderSetClipRect(sdl.renderer(), clip);
        SDL_RenderSetClipRect(direct.renderer(), clip);
        ASSERT_TRUE(canvas->begin());
    }
    float coordinate(float low, float high) { return std::uniform_real_distribution<float>(low, high)(random); }
    Uint8 channel() { return static_cast<Uint8>(random() % 256); }
    SDL_Color colour() {
        const Uint8 alphas[] = {255, 255, 0, 1, 128, 254, channel()};
        return {channel(), channel(), channel(), alphas[random() % 7]};
    }
    /// Pixels that differ between the two targets.
    int differences() {
        SDL_RenderFlush(sdl.renderer());
        int count = 0;
        for (int y = 0; y < testing::SoftwareTarget::kHeight; ++y) {
            for (int x = 0; x < testing::SoftwareTarget::kWidth; ++x) count += sdl.pixel(x, y) != direct.pixel(x, y);
        }
        return count;
    }
};

TEST_F(SoftwareCanvasTest, TrianglesCoverShadeAndBlendThePixelsAsSdlDoes) {
    const SDL_Rect clip{37, 101, 400, 700};
    for (const SDL_Rect* c : {static_cast<const SDL_Rect*>(nullptr), &clip}) {
        clip_both(c);
        for (int i = 0; i < 800; ++i) {
            // Large, small and sliver triangles, some reaching off the target, either way round.
            float reach = i % 3 == 0 ? 300.0f : i % 3 == 1 ? 12.0f : 2.5f;
            float cx = coordinate(-40, 580), cy = coordinate(-40, 1000);
            SDL_FPoint p[3];
            for (SDL_FPoint& q : p) q = {cx + coordinate(-reach, reach), cy + coordinate(-reach, reach)};
            if (i % 7 == 0) p[2] = {p[0].x, p[1].y};  // a level and an upright edge
            // One colour, or one at each vertex (a fading fringe among them).
            SDL_Color colors[3] = {colour(), colour(), colour()};
            bool shaded = i % 4 >= 2, blend = i % 2 == 0;
            if (!shaded) colors[1] = colors[2] = colors[0];
            if (i % 8 == 2) colors[1].a = colors[2].a = 0;
            SDL_SetRenderDrawBlendMode(sdl.renderer(), blend ? SDL_BLENDMODE_BLEND : SDL_BLENDMODE_NONE);
            SDL_Vertex v[3];
            for (int k = 0; k < 3; ++k) v[k] = {p[k], colors[k], {0, 0}};
            SDL_RenderGeometry(sdl.renderer(), nullptr, v, 3, nullptr, 0);
            if (shaded) canvas->fill_shaded_triangle(p, colors, blend);
            else canvas->fill_triangle(p, colors[0], blend);
        }
        EXPECT_EQ(differences(), 0) << (c ? "clipped" : "unclipped");
    }
}

TEST_F(SoftwareCanvasTest, BlendedRectanglesMixAsSdlsFill) {
    const SDL_Rect clip{20, 40, 500, 880};
    clip_both(&clip);
    SDL_SetRenderDrawBlendMode(sdl.renderer(), SDL_BLENDMODE_BLEND);
    for (int i = 0; i < 200; ++i) {
        SDL_FRect rect{coordinate(-30, 560), coordinate(-30, 980), coordinate(0.2f, 200), coordinate(0.2f, 200)};
        SDL_Color color = colour();
        SDL_SetRenderDrawColor(sdl.renderer(), color.r, color.g, color.b, color.a);
        SDL_RenderFillRectF(sdl.renderer(), &rect);
        canvas->blend_rect(rect, color);
    }
    EXPECT_EQ(differences(), 0);
}

TEST_F(SoftwareCanvasTest, ImagesBlendByTheirOwnAlphaTintedOrNotAsSdlsCopy) {
    constexpr int kWidth = 37, kHeight = 23;  // rows that do not end on a multiple of four pixels
    std::vector<Uint32> pixels(kWidth * kHeight);
    for (Uint32& p : pixels) {
        SDL_Color c = colour();
        p = Uint32{c.a} << 24 | Uint32{c.r} << 16 | Uint32{c.g} << 8 | c.b;
    }
    SDL_Texture* texture =
        SDL_CreateTexture(sdl.renderer(), SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, kWidth, kHeight);
    ASSERT_TRUE(texture) << SDL_GetError();
    SDL_UpdateTexture(texture, nullptr, pixels.data(), kWidth * 4);
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    const SDL_Rect clip{50, 60, 400, 800};
    clip_both(&clip);
    // As they are (SDL's own alpha blitter), and tinted or faded (its general one).
    const SDL_Color tints[] = {{255, 255, 255, 255}, {200, 120, 40, 255}, {255, 255, 255, 128}, {90, 200, 255, 77}};
    for (int i = 0; i < 160; ++i) {
        SDL_Color tint = tints[i % 4];
        SDL_SetTextureColorMod(texture, tint.r, tint.g, tint.b);
        SDL_SetTextureAlphaMod(texture, tint.a);
        SDL_FRect at{std::round(coordinate(20, 470)), std::round(coordinate(40, 880)), kWidth, kHeight};
        SDL_RenderCopyF(sdl.renderer(), texture, nullptr, &at);
        canvas->blend_pixels(pixels.data(), kWidth, kHeight, {at.x, at.y}, tint);
    }
    SDL_DestroyTexture(texture);
    EXPECT_EQ(differences(), 0);
}

TEST_F(SoftwareCanvasTest, ProbesWhetherTheRendererDrawsOnTheGivenSurface) {
    testing::SoftwareTarget other;
    EXPECT_FALSE(SoftwareCanvas::attach(direct.renderer(), other.surface()));
    EXPECT_FALSE(SoftwareCanvas::attach(nullptr, direct.surface()));
    // The probe puts back the pixel it drew on.
    EXPECT_EQ(differences(), 0);
}

}  // namespace
}  // namespace astral
