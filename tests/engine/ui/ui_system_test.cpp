#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/core/type_info.h"
#include "engine/ui/canvas.h"
#include "engine/ui/ui_system.h"
#include "engine/ui/widgets.h"
#include "support/test_world.h"

namespace astral {
namespace {

class ClickCounter : public Component {
    ASTRAL_COMPONENT(ClickCounter, Component)
public:
    int clicks = 0;
    void clicked() { ++clicks; }
};
ASTRAL_DEFINE_COMPONENT(ClickCounter, ASTRAL_METHOD(clicked));

class UiSystemTest : public testing::WorldTest {
protected:
    GameObject& canvas = make_canvas();

    GameObject& make_canvas() {
        GameObject& object = world.create_object("Canvas");
        object.add_component<Canvas>();
        return object;
    }
    /// An element of `size` centred at `center` (canvas units equal screen pixels on the default screen).
    template <class T>
    T& element(const char* name, Vec2 center, Vec2 size, GameObject* parent = nullptr) {
        GameObject& object = world.create_object(name, parent ? parent : &canvas);
        object.transform().set_local_position({center.x, center.y, 0});
        T& e = object.add_component<T>();
        e.size = size;
        return e;
    }
    std::vector<std::string> names_under(Vec2 point) {
        std::vector<std::string> names;
        for (UiElement* e : world.ui().raycast_all(point)) names.push_back(e->object().name());
        return names;
    }
};

TEST_F(UiSystemTest, HitTestListsEveryTargetUnderThePointTopmostFirst) {
    element<Image>("Back", {200, 200}, {300, 300});
    Image& middle = element<Image>("Middle", {220, 220}, {100, 100});
    element<Text>("Label", {220, 220}, {100, 100}).raycast_target = false;
    element<Image>("Child", {0, 0}, {20, 20}, &middle.object());  // drawn after its parent, so on top of it
    element<Image>("Aside", {450, 450}, {50, 50});

    EXPECT_EQ(names_under({220, 220}), (std::vector<std::string>{"Child", "Middle", "Back"}));
    EXPECT_EQ(names_under({100, 100}), (std::vector<std::string>{"Back"}));
    EXPECT_TRUE(names_under({10, 900}).empty());
    middle.object().set_active(false);  // an inactive element and its children are not hit
    EXPECT_EQ(names_under({220, 220}), (std::vector<std::string>{"Back"}));
}

// The hit test keeps its element list from call to call: each change of the elements must show at the next
// call.
TEST_F(UiSystemTest, HitTestFollowsEveryChangeOfTheElementsBetweenCalls) {
    Image& back = element<Image>("Back", {200, 200}, {300, 300});
    GameObject& panel = world.create_object("Panel", &canvas);
    Image& front = element<Image>("Front", {200, 200}, {50, 50}, &panel);
    Ref<GameObject> added;
    struct Change {
        const char* label;
        std::function<void()> apply;
        std::vector<std::string> under;
    };
    const Change changes[] = {
        {"as built", [] {}, {"Front", "Back"}},
        {"disabled", [&] { front.set_enabled(false); }, {"Back"}},
        {"enabled", [&] { front.set_enabled(true); }, {"Front", "Back"}},
        {"deactivated parent", [&] { panel.set_active(false); }, {"Back"}},
        {"activated parent", [&] { panel.set_active(true); }, {"Front", "Back"}},
        {"re-parented after the other",
         [&] { back.transform().set_parent(&panel.transform()); },
         {"Back", "Front"}},
        {"created",
         [&] {
             added = &element<Image>("Added", {200, 200}, {10, 10}).object();
         },
         {"Added", "Back", "Front"}},
        {"destroyed",
         [&] {
             world.destroy(*added);
             step();
         },
         {"Back", "Front"}},
        {"component added",
         [&] {
             panel.add_component<Image>().size = {500, 500};
         },
         {"Back", "Front", "Panel"}},
    };
    for (const Change& change : changes) {
        SCOPED_TRACE(change.label);
        change.apply();
        EXPECT_EQ(names_under({200, 200}), change.under);
    }
}

TEST_F(UiSystemTest, ATouchPressesTheTopmostInteractiveElementAndClicksOnReleaseOverIt) {
    GameObject& target = world.create_object("Target");
    ClickCounter& counter = target.add_component<ClickCounter>();
    Button& button = element<Button>("Start", {270, 300}, {200, 60});
    UiAction action;
    action.target = static_cast<Component*>(&counter);
    action.operation = "clicked";
    button.on_click.push_back(action);
    element<Image>("Decoration", {270, 300}, {200, 60}).raycast_target = true;  // on top, not interactive

    input().touch_down(0, {270, 300});
    step();
    EXPECT_TRUE(button.pressed());
    input().touch_up(0);
    step();
    EXPECT_EQ(counter.clicks, 1);
    // Released away from the button: no click.
    input().touch_down(0, {270, 300});
    step();
    input().touch_move(0, {270, 600});
    step();
    input().touch_up(0);
    step();
    EXPECT_EQ(counter.clicks, 1);
    EXPECT_FALSE(button.pressed());
}

TEST_F(UiSystemTest, FocusFollowsTouchesAndTypedTextGoesToTheFocusedField) {
    InputField& field = element<InputField>("Name", {270, 400}, {300, 50});
    field.character_limit = 5;
    input().touch_down(0, {270, 400});
    input().touch_up(0);
    step();
    EXPECT_EQ(world.ui().focused_field(), &field);
    input().type_text("Ace Pilot");
    step();
    input().backspace();
    step();
    EXPECT_EQ(field.text, "Ace ");
    input().touch_down(0, {50, 50});  // elsewhere: the field lets go of the keyboard
    step();
    EXPECT_EQ(world.ui().focused_field(), nullptr);
    input().type_text("x");
    step();
    EXPECT_EQ(field.text, "Ace ");
}

TEST_F(UiSystemTest, ThePressedSliderStepsWithTheHorizontalAxis) {
    Slider& slider = element<Slider>("Volume", {270, 400}, {200, 30});
    input().touch_down(0, {220, 400});  // a quarter along the track
    input().touch_up(0);
    step();
    EXPECT_FLOAT_EQ(slider.value(), 0.25f);
    input().set_axis("Horizontal", 1);
    step(3);  // holding the key is one step
    EXPECT_FLOAT_EQ(slider.value(), 0.3f);
    input().set_axis("Horizontal", 0);
    step();
    input().set_axis("Horizontal", -1);
    step();
    EXPECT_FLOAT_EQ(slider.value(), 0.25f);
}

}  // namespace
}  // namespace astral
