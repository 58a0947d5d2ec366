/*
 * Feeds in-range, out-of-range and non-finite floats to the fill amount of an Image and the value
 * of a Slider, and checks what is kept. The slider test also binds a counting component to the
 * slider's change list by method name, so that its counter tells which writes were reported.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/core/type_info.h"
#include "engine/ui/widgets.h"
#include "support/test_world.h"

namespace astral {
namespace {

class ChangeCounter : public Component {
    ASTRAL_COMPONENT(ChangeCounter, Component)
public:
    int changes = 0;
    void changed() { ++changes; }
};
ASTRAL_DEFINE_COMPONENT(ChangeCounter, ASTRAL_METHOD(changed));

using WidgetsTest = testing::WorldTest;

TEST_F(WidgetsTest, FillAmountStaysBetweenEmptyAndFullForBothFillMethods) {
    struct Case {
        float set, expected;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    // NaN compares unequal to everything, itself included, so the last case can only pass if the
    // amount kept is a real 0.
    const Case cases[] = {{0.25f, 0.25f}, {-0.5f, 0}, {1.7f, 1}, {0, 0}, {1, 1}, {inf, 1}, {-inf, 0}, {nan, 0}};
    for (FillMethod method : {FillMethod::radial, FillMethod::horizontal}) {
        Image& image = world.create_object("Bar").add_component<Image>();
        image.fill_method = method;
        for (const Case& c : cases) {
            image.set_fill_amount(c.set);
            EXPECT_EQ(image.fill_amount(), c.expected) << "set " << c.set;
        }
    }
}

TEST_F(WidgetsTest, SliderClampsAndNotifiesOnlyOnAChange) {
    GameObject& object = world.create_object("Volume");
    ChangeCounter& counter = object.add_component<ChangeCounter>();
    Slider& slider = object.add_component<Slider>();
    slider.min_value = 0;
    slider.max_value = 2;
    UiAction action;
    action.target = static_cast<Component*>(&counter);
    action.operation = "changed";
    slider.on_value_changed.push_back(action);

    slider.set_value(5);
    EXPECT_EQ(slider.value(), 2);
    slider.set_value(2);  // the same value: no notification
    slider.set_value(std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(slider.value(), 2);
    slider.set_value(-1);
    EXPECT_EQ(slider.value(), 0);
    // Two calls: 5 is clamped to 2, and -1 to 0. The repeated 2 and the NaN leave the value at 2
    // and add nothing to the count.
    EXPECT_EQ(counter.changes, 2);
}

}  // namespace
}  // namespace astral
