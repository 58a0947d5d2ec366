/*
 * Checks the scrolling background: its position, the ramp between normal and boosted speed, and
 * the colour fade between galaxies. The tests set the public fields, switch the boost or call
 * showGalaxy, then run a known number of 0.02 s steps and compare with values worked out by hand.
 * The speed shown after a step belongs to the ramp before it, so the expected numbers trail the
 * step count by one.
 */
#include "presentation/background_scroller.h"

#include <gtest/gtest.h>

#include "engine/render/renderer.h"
#include "support/test_world.h"

namespace astral {
namespace {

class BackgroundScrollerTest : public astral::testing::WorldTest {
protected:
    GameObject& background = world.create_object("Background");
    BackgroundScroller& scroller = background.add_component<BackgroundScroller>();

    void configure(float speed, float boost, float height) {
        scroller.scrollSpeed = speed;
        scroller.scrollSpeedBoost = boost;
        scroller.boostDuration = 1;
        scroller.backgroundHeight = height;
    }
};

TEST_F(BackgroundScrollerTest, MovesDownAndWrapsIntoTheBand) {
    // Z is kept between minus the height and 0. From -99.8 the step leads to -100.3, which wraps
    // to -0.3. A start far outside is brought back in one step: 249.5 less three heights of 100 is
    // -50.5.
    struct Case {
        float startZ, expectedZ;
    };
    // 25 units per second over one 0.02 s step: 0.5 units.
    const Case cases[] = {{0, -0.5f}, {-99.8f, -0.3f}, {10, -90.5f}, {-50, -50.5f}, {250, -50.5f}};
    // Normal and boosted speed are equal, so the ramp can't influence the distance.
    configure(25, 25, 100);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.startZ);
        background.transform().set_position({3, -5, c.startZ});
        step();
        const Vec3 p = background.transform().position();
        EXPECT_NEAR(p.z, c.expectedZ, 1e-4f);
        EXPECT_EQ(p.x, 3);
        EXPECT_EQ(p.y, -5);
    }
}

TEST_F(BackgroundScrollerTest, BoostRampsTheSpeedUpAndBackWithAOneStepLag) {
    configure(2, 10, 100);
    step();
    EXPECT_FLOAT_EQ(scroller.speed(), 2);
    scroller.isBoostEnabled = true;
    step();
    EXPECT_FLOAT_EQ(scroller.speed(), 2) << "the speed follows the ramp one step late";
    step(24);
    // With a 1 s ramp each step adds 0.02. After 25 boosted steps the speed uses the 24th value,
    // 0.48, which gives 2 + 8 * 0.48 = 5.84.
    EXPECT_NEAR(scroller.speed(), 2 + 8 * 0.48f, 1e-4f) << "linear: 24 steps of 0.02 s";
    step(25);
    EXPECT_LT(scroller.speed(), 10);
    step(2);
    EXPECT_FLOAT_EQ(scroller.speed(), 10) << "full boost about one second after the switch";
    step(10);
    EXPECT_FLOAT_EQ(scroller.speed(), 10);

    scroller.isBoostEnabled = false;
    step(26);
    EXPECT_NEAR(scroller.speed(), 2 + 8 * 0.5f, 1e-3f) << "halfway down";
    scroller.isBoostEnabled = true;
    step(6);
    // The 26 steps down left the ramp at 0.48, and six steps up bring it to 0.6. The speed still
    // uses the value before that, 0.58.
    EXPECT_NEAR(scroller.speed(), 2 + 8 * 0.58f, 1e-3f) << "ramps back up from where it was";
    scroller.isBoostEnabled = false;
    step(40);
    EXPECT_FLOAT_EQ(scroller.speed(), 2);
}

TEST_F(BackgroundScrollerTest, EachGalaxyFadesTheTintedRenderersToItsColour) {
    configure(2, 10, 100);
    const Color blue{0, 0, 1}, red{1, 0, 0};
    MeshRenderer& nebula = world.create_object("Nebula").add_component<MeshRenderer>();
    scroller.galaxyColors = {blue, red};
    scroller.tintedRenderers = {Ref<Renderer>(nebula)};
    step();
    EXPECT_EQ(nebula.material().color, blue) << "the first galaxy's mood from the start";

    scroller.showGalaxy(2);
    // 25 steps are half a second, half of the fade, so red and blue are mixed equally.
    step(25);
    EXPECT_NEAR(nebula.material().color.r, 0.5f, 1e-4f) << "halfway through the fade";
    EXPECT_NEAR(nebula.material().color.b, 0.5f, 1e-4f);
    // Galaxies count from 1, so with two colours number 3 is blue again. The fade starts from the
    // current mix, and one step more than a second makes sure it has ended.
    scroller.showGalaxy(3);
    step(51);
    EXPECT_EQ(nebula.material().color, blue)
        << "galaxy 3 wraps around to the first colour, from where the fade was";

    scroller.galaxyColors.clear();
    scroller.showGalaxy(2);
    step(50);
    EXPECT_EQ(nebula.material().color, blue) << "without colours the renderers keep theirs";
}

}  // namespace
}  // namespace astral
