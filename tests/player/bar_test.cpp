/*
 * Checks the health and weapon bars, each drawn as a front image over a back image. When the value
 * changes, one image jumps to the new fill at once and the other waits for delayedTime and then
 * slides after it: the back follows on a drop, the front on a rise. Tests set a value, step the
 * world by frames or seconds and read the two fill amounts.
 */
#include "player/bar.h"

#include <gtest/gtest.h>

#include "combat/combat_fixture.h"
#include "player/player_weapon.h"

namespace astral {
namespace {

// The least a weapon needs to be created: firing ends at once, as the bar reads just level,
// experience and colour.
class ProbeWeapon : public PlayerWeapon {
    ASTRAL_COMPONENT(ProbeWeapon, PlayerWeapon)
protected:
    Routine doFire(float) override { co_return; }
};
ASTRAL_DEFINE_COMPONENT(ProbeWeapon);

constexpr Color kGreen{0, 1, 0, 1};
constexpr Color kYellow{1, 0.92156863f, 0.015686275f, 1};
constexpr Color kRed{1, 0, 0, 1};

class BarTest : public testing::CombatTest {
protected:
    Image& image(const char* name) { return world.create_object(name).add_component<Image>(); }
    Text& label(const char* name) { return world.create_object(name).add_component<Text>(); }

    // Makes a bar of either kind with both images attached. Text labels are left unset, so a test
    // adds those it needs.
    template <class B>
    B& make_bar(float delayedTime, float lerpTime) {
        Image& behind = image("behind");
        Image& front = image("front");
        B& bar = world.create_object("bar").add_component<B>();
        bar.delayedTime = delayedTime;
        bar.lerpTime = lerpTime;
        bar.imageBarBehind = behind;
        bar.imageBar = front;
        // Enabled before its images were set: enabling it again fills them, as a scene's bar would be at load.
        bar.set_enabled(false);
        bar.set_enabled(true);
        return bar;
    }
    static float front(const Bar& bar) { return bar.imageBar->fill_amount(); }
    static float behind(const Bar& bar) { return bar.imageBarBehind->fill_amount(); }
};

TEST_F(BarTest, ADropShowsInFrontAtOnceAndTheBackSlidesAfterTheDelay) {
    HealthBar& bar = make_bar<HealthBar>(0.5f, 0.2f);
    EXPECT_EQ(front(bar), 1);
    EXPECT_EQ(behind(bar), 1);
    bar.update(30, 100);
    step();
    EXPECT_FLOAT_EQ(front(bar), 0.3f);
    // Together with the step before, this stays just short of the 0.5 s delay; the two steps
    // further down go past it.
    run_for(0.46f);
    EXPECT_EQ(behind(bar), 1) << "the back lingers for delayedTime";
    step(2);
    EXPECT_LT(behind(bar), 1);
    EXPECT_GT(behind(bar), 0.3f);
    float previousGap = behind(bar) - 0.3f;
    step();
    float gap = behind(bar) - 0.3f;
    // A frame closes kStep / lerpTime of what is left, so the slide slows down and would never
    // quite arrive without the snap checked below.
    EXPECT_NEAR(gap, previousGap * (1 - kStep / 0.2f), 1e-5f) << "each frame closes the same fraction of the gap";
    run_for(1);
    EXPECT_EQ(behind(bar), 0.3f) << "snaps to the target once within 0.025";
}

TEST_F(BarTest, ARiseShowsBehindAtOnceAndTheFrontFollowsAfterTheDelay) {
    HealthBar& bar = make_bar<HealthBar>(0.5f, 0.1f);
    bar.update(30, 100);
    // Long enough for the back to settle at 0.3, so the rise starts with both images level.
    run_for(2);
    bar.update(80, 100);
    step();
    EXPECT_FLOAT_EQ(behind(bar), 0.8f);
    EXPECT_FLOAT_EQ(front(bar), 0.3f);
    run_for(0.3f);
    bar.update(80, 100);  // a new target before the delay has passed restarts it
    // Now 0.7 s after the first rise but 0.4 s after the second, so the front still waits. The
    // next 0.2 s takes it past the restarted 0.5 s delay.
    run_for(0.4f);
    EXPECT_FLOAT_EQ(front(bar), 0.3f);
    run_for(0.2f);
    EXPECT_GT(front(bar), 0.3f);
    run_for(1);
    EXPECT_FLOAT_EQ(front(bar), 0.8f);
}

TEST_F(BarTest, HealthColoursAndTexts) {
    HealthBar& bar = make_bar<HealthBar>(0, 0.1f);
    bar.textValue = label("value");
    bar.textValueMax = label("max");
    struct Case {
        float value, max;
        Color color;
        const char* text;
        const char* maxText;
    };
    // The limits are shares of the maximum: green from a half, yellow from a quarter, red below.
    // 37 of 120 is about 0.31 and so yellow. A negative value is shown as "0".
    const Case cases[] = {
        {50, 100, kGreen, "50", "/100"}, {49, 100, kYellow, "49", "/100"}, {25, 100, kYellow, "25", "/100"},
        {24, 100, kRed, "24", "/100"},   {37, 120, kYellow, "37", "/120"}, {-5, 100, kRed, "0", "/100"},
    };
    // No step is needed, as the update itself sets colours and texts.
    for (const Case& c : cases) {
        bar.update(c.value, c.max);
        EXPECT_EQ(bar.imageBar->color, c.color) << c.value << " of " << c.max;
        EXPECT_EQ(bar.imageBarBehind->color, c.color / 2) << "half as bright and half as opaque";
        EXPECT_EQ(bar.textValue->text, c.text);
        EXPECT_EQ(bar.textValueMax->text, c.maxText);
    }
    bar.update(-5, 100);
    run_for(1);
    EXPECT_EQ(front(bar), 0) << "a negative value is an empty bar";
}

// Labels are optional: the first two calls must work without any, and the life count appears once
// its label is set.
TEST_F(BarTest, HealthBarWithoutLabelsAndLives) {
    HealthBar& bar = make_bar<HealthBar>(0, 0.1f);
    bar.update(10, 100);
    bar.updateLife(2);
    bar.textLife = label("life");
    bar.updateLife(3);
    EXPECT_EQ(bar.textLife->text, "3");
}

TEST_F(BarTest, WeaponProgressLevelAndColour) {
    WeaponBar& bar = make_bar<WeaponBar>(0, 0.1f);
    bar.textLevel = label("level");
    bar.imageWeaponIndicator = image("emblem");
    ProbeWeapon& weapon = world.create_object("weapon").add_component<ProbeWeapon>();
    weapon.color = {0.2f, 0.4f, 1, 1};
    struct Case {
        int level, experience;
        float progress;
        const char* text;
    };
    // Progress is the experience divided by what the next level needs: 150 of 300 at level 2 gives
    // 0.5. 400 is past that and stays at 1, and level 5 shows a full bar.
    const Case cases[] = {{2, 150, 0.5f, "2"}, {5, 1000, 1, "5"}, {2, 400, 1, "2"}, {1, 0, 0, "1"}};
    for (const Case& c : cases) {
        weapon.level = c.level;
        weapon.experience = c.experience;
        bar.update(weapon);
        // Gives the slower image time to arrive, whichever way the value moved.
        run_for(1);
        EXPECT_FLOAT_EQ(front(bar), c.progress) << c.level << "/" << c.experience;
        EXPECT_FLOAT_EQ(behind(bar), c.progress);
        EXPECT_EQ(bar.textLevel->text, c.text);
    }
    EXPECT_EQ(bar.imageBar->color, weapon.color);
    EXPECT_EQ(bar.imageBarBehind->color, weapon.color / 2);
    EXPECT_EQ(bar.imageWeaponIndicator->color, weapon.color);
}

// A switch must not animate from the old weapon's value: both images go straight to 125 / 500 =
// 0.25. A later update of the same weapon to 250 slides as usual, with the back at 0.5 first.
TEST_F(BarTest, SwitchingShowsTheNewWeaponAtOnceWhileAnUpdateSlides) {
    WeaponBar& bar = make_bar<WeaponBar>(0.5f, 0.1f);
    bar.textLevel = label("level");
    bar.imageWeaponIndicator = image("emblem");
    ProbeWeapon& weapon = world.create_object("weapon").add_component<ProbeWeapon>();
    weapon.level = 3;
    weapon.experience = 125;  // of 500 toward level 4
    bar.switchWeapon(weapon);
    EXPECT_FLOAT_EQ(front(bar), 0.25f);
    EXPECT_FLOAT_EQ(behind(bar), 0.25f);
    // Thirty frames later nothing has moved, so the switch left no slide waiting to start.
    step(30);
    EXPECT_FLOAT_EQ(front(bar), 0.25f) << "nothing left to animate";
    EXPECT_FLOAT_EQ(behind(bar), 0.25f);

    weapon.experience = 250;
    bar.update(weapon);
    step();
    EXPECT_FLOAT_EQ(behind(bar), 0.5f);
    EXPECT_FLOAT_EQ(front(bar), 0.25f) << "the front follows after the delay";
}

}  // namespace
}  // namespace astral
