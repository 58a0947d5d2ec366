#include "app/desktop/light_layer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "app/desktop/software_canvas.h"
#include "app/desktop/software_target.h"

namespace astral {
namespace {

/// Light laid over a software target cleared to a known colour, inside a clip rectangle: gathered and laid
/// over at once, or (with a canvas over the target) added straight into its pixels.
class LightLayerTest : public ::testing::TestWithParam<bool> {
protected:
    static constexpr uint32_t kBackground = 0x204060;
    static constexpr SDL_Rect kClip{100, 200, 300, 400};  // SDL's top-left origin

    testing::SoftwareTarget target;
    std::unique_ptr<SoftwareCanvas> canvas;
    std::unique_ptr<LightLayer> light;

    void SetUp() override {
        ASSERT_TRUE(target.renderer()) << SDL_GetError();
        if (GetParam()) {
            canvas = SoftwareCanvas::attach(target.renderer(), target.surface());
            ASSERT_TRUE(canvas);
        }
        light = std::make_unique<LightLayer>(target.renderer(), canvas.get());
    }
    void begin() {
        SDL_RenderSetClipRect(target.renderer(), nullptr);
        SDL_SetRenderDrawColor(target.renderer(), 0x20, 0x40, 0x60, 255);
        SDL_RenderClear(target.renderer());
        SDL_RenderSetClipRect(target.renderer(), &kClip);
        light->begin();
    }
    void composite() {
        light->composite();
        SDL_RenderFlush(target.renderer());
    }
    /// The colour at a pixel given in SDL's top-left origin.
    uint32_t at(int x, int y) const { return target.pixel(x, testing::SoftwareTarget::kHeight - 1 - y); }
    /// A square of `size` pixels of one premultiplied light.
    static LightSprite square(int size, uint8_t r, uint8_t g, uint8_t b) {
        LightSprite sprite{size, std::vector<uint8_t>(static_cast<size_t>(size * size) * 4, 0)};
        for (size_t i = 0; i < sprite.pixels.size(); i += 4) {
            sprite.pixels[i] = b;
            sprite.pixels[i + 1] = g;
            sprite.pixels[i + 2] = r;
        }
        return sprite;
    }
    static uint32_t added(uint32_t rgb, int times, int r, int g, int b) {
        auto channel = [&](int shift, int light) {
            return static_cast<uint32_t>(std::min(255, static_cast<int>(rgb >> shift & 0xFF) + times * light))
                   << shift;
        };
        return channel(16, r) | channel(8, g) | channel(0, b);
    }
};

TEST_P(LightLayerTest, GatheredLightAddsUpAsEachSpriteWouldOnItsOwnAndStaysInTheClip) {
    begin();
    LightSprite sprite = square(40, 0x50, 0x90, 0x30);
    light->add(sprite, 150, 250);
    light->add(sprite, 170, 250);  // overlaps the first on the columns 170 to 189
    light->add(sprite, 80, 300);   // half outside the clip, on its left
    composite();
    struct Case {
        int x, y, times;
    };
    for (Case c : {Case{155, 260, 1}, Case{180, 260, 2}, Case{200, 260, 1}, Case{110, 310, 1},
                   Case{90, 310, 0}, Case{250, 260, 0}}) {
        EXPECT_EQ(at(c.x, c.y), added(kBackground, c.times, 0x50, 0x90, 0x30)) << c.x << ", " << c.y;
    }

    begin();  // the next frame starts without the last one's light
    composite();
    EXPECT_EQ(at(180, 260), kBackground);
}

TEST_P(LightLayerTest, ARingIsAsBrightAtItsTopAsAtItsSides) {
    begin();
    light->add_ring({250, 400}, 80, 20, {255, 255, 255, 200});
    composite();
    auto brightest = [this](int x0, int y0, int dx, int dy) {
        int best = 0;
        for (int i = 0; i < 40; ++i)
            best = std::max(best, static_cast<int>(at(x0 + i * dx, y0 + i * dy) >> 16 & 0xFF));
        return best;
    };
    int top = brightest(250, 300, 0, 1), side = brightest(150, 400, 1, 0);
    EXPECT_GT(side, 0x20 + 100);
    EXPECT_NEAR(top, side, 6) << "no column is added twice where the ring's two sides meet";
    EXPECT_EQ(at(250, 400), kBackground) << "the middle stays dark";
}

INSTANTIATE_TEST_SUITE_P(GatheredOrDirect, LightLayerTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Direct" : "Gathered"; });

}  // namespace
}  // namespace astral
