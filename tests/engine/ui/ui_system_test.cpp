/*
 * Drives the UI system of a test world and checks hit testing, touches, text focus, a slider, a
 * modal panel and moving the focus by keys. Elements hang by default under a canvas that the
 * fixture makes anew for each test. Simulated input is acted on by the next step, so tests set
 * input, step, and then look at the result; hit tests are asked of the system directly and need no
 * step. Clicks are counted by a small component that buttons reach through a target pointer and a
 * method name.
 */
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
// Lists the method under the name that the button actions below give as their operation, so the
// two must stay the same.
ASTRAL_DEFINE_COMPONENT(ClickCounter, ASTRAL_METHOD(clicked));

class UiSystemTest : public testing::WorldTest {
protected:
    // The initializer uses world, which works because the base fixture is constructed before this
    // member.
    GameObject& canvas = make_canvas();

    GameObject& make_canvas() {
        GameObject& object = world.create_object("Canvas");
        object.add_component<Canvas>();
        return object;
    }
    /// An element of `size` centred at `center` (canvas units equal screen pixels on the default screen).
    template <class T>
    T& element(const char* name, Vec2 center, Vec2 size, GameObject* parent = nullptr) {
        // The position set next is local, so with a parent given, center counts from that parent:
        // a child at 0, 0 sits in the middle of it.
        GameObject& object = world.create_object(name, parent ? parent : &canvas);
        object.transform().set_local_position({center.x, center.y, 0});
        T& e = object.add_component<T>();
        e.size = size;
        return e;
    }
    // Keeps the order of the hit list, so one comparison checks both which elements are hit and
    // which lies on top.
    std::vector<std::string> names_under(Vec2 point) {
        std::vector<std::string> names;
        for (UiElement* e : world.ui().raycast_all(point)) names.push_back(e->object().name());
        return names;
    }
};

TEST_F(UiSystemTest, HitTestListsEveryTargetUnderThePointTopmostFirst) {
    element<Image>("Back", {200, 200}, {300, 300});
    Image& middle = element<Image>("Middle", {220, 220}, {100, 100});
    // Covers the same area as Middle but takes no raycasts, so it must be absent from the lists
    // below.
    element<Text>("Label", {220, 220}, {100, 100}).raycast_target = false;
    element<Image>("Child", {0, 0}, {20, 20}, &middle.object());  // drawn after its parent, so on top of it
    element<Image>("Aside", {450, 450}, {50, 50});

    // On both axes Back spans 50 to 350, Middle 170 to 270 and Child 210 to 230, so 220 lies in
    // all three and 100 in Back alone.
    EXPECT_EQ(names_under({220, 220}), (std::vector<std::string>{"Child", "Middle", "Back"}));
    EXPECT_EQ(names_under({100, 100}), (std::vector<std::string>{"Back"}));
    EXPECT_TRUE(names_under({10, 900}).empty());
    middle.object().set_active(false);  // an inactive element and its children are not hit
    EXPECT_EQ(names_under({220, 220}), (std::vector<std::string>{"Back"}));
}

TEST_F(UiSystemTest, FirstHitIsTheTopmostTheTestAcceptsUnderThePoint) {
    element<Image>("Back", {200, 200}, {300, 300});
    Image& middle = element<Image>("Middle", {220, 220}, {100, 100});
    element<Image>("Child", {0, 0}, {20, 20}, &middle.object());
    // The returned test keeps only the pointer to the name, which is enough for string literals as
    // they live as long as the program.
    auto named = [](const char* name) {
        return [name](const UiElement& e) { return e.object().name() == name; };
    };
    EXPECT_EQ(world.ui().raycast_first({220, 220}, named("Middle")), &middle);
    EXPECT_EQ(world.ui().raycast_first({300, 300}, named("Middle")), nullptr);  // Back only is there
    // No element in this test has that name, so each hit is turned down and the result is null.
    EXPECT_EQ(world.ui().raycast_first({220, 220}, named("Aside")), nullptr);
}

// The hit test keeps its element list from call to call: each change of the elements must show at the next
// call.
TEST_F(UiSystemTest, HitTestFollowsEveryChangeOfTheElementsBetweenCalls) {
    Image& back = element<Image>("Back", {200, 200}, {300, 300});
    GameObject& panel = world.create_object("Panel", &canvas);
    Image& front = element<Image>("Front", {200, 200}, {50, 50}, &panel);
    // Carries the object made by the "created" row over to the "destroyed" row.
    Ref<GameObject> added;
    struct Change {
        const char* label;
        std::function<void()> apply;
        std::vector<std::string> under;
    };
    // The rows build on one another: each starts from the state the row before it left, so their
    // order matters and a new row changes what the later ones must expect.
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
             // Added hangs directly under the canvas, after Panel, so it is drawn over Panel's
             // children.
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
             // Panel stands at 0, 0, so a size of 500 reaches 250 each way and takes in the point
             // at 200. As the parent it lies below Back and Front, although its component was
             // added last.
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
    // The release comes in a step of its own, so that the pressed state could be seen in between.
    input().touch_up(0);
    step();
    EXPECT_EQ(counter.clicks, 1);
    // Released away from the button: no click.
    input().touch_down(0, {270, 300});
    step();
    // The button spans 270 to 330 in height, so 600 is well off it when the touch ends.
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
    // The limit of 5 cuts the text to "Ace P", and the backspace then takes the P, leaving "Ace "
    // with its space.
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
    // The track runs from 170 to 370, so 220 is 50 of 200 along it, a value of 0.25.
    input().touch_down(0, {220, 400});  // a quarter along the track
    input().touch_up(0);
    step();
    EXPECT_FLOAT_EQ(slider.value(), 0.25f);
    input().set_axis("Horizontal", 1);
    step(3);  // holding the key is one step
    EXPECT_FLOAT_EQ(slider.value(), 0.3f);
    // The axis goes back to zero for a step before it is pushed the other way. One push is worth
    // 0.05, so the value goes from 0.25 to 0.3 and back.
    input().set_axis("Horizontal", 0);
    step();
    input().set_axis("Horizontal", -1);
    step();
    EXPECT_FLOAT_EQ(slider.value(), 0.25f);
}

TEST_F(UiSystemTest, AModalPanelTakesTheTouchesAndTheKeysFromEverythingBelowIt) {
    ClickCounter& counter = world.create_object("Counter").add_component<ClickCounter>();
    Button& below = element<Button>("Below", {100, 100}, {80, 40});
    below.on_click.push_back({&counter, "clicked"});
    GameObject& ad = world.create_object("Ad");
    ad.add_component<Canvas>();
    Button& close = element<Button>("Close", {300, 100}, {80, 40}, &ad);
    ClickCounter& closed = world.create_object("Closed").add_component<ClickCounter>();
    close.on_click.push_back({&closed, "clicked"});
    world.ui().set_modal(&ad);

    // The point is the centre of Below, which would be hit if no modal panel were set.
    EXPECT_TRUE(names_under({100, 100}).empty()) << "what the modal panel covers is not hit";
    input().touch_down(0, {300, 100});
    step();
    input().touch_up(0);
    step();
    EXPECT_EQ(closed.clicks, 1) << "the modal panel's own buttons answer";
    // The touch has already ended, so it is the modal panel that still holds the input.
    EXPECT_TRUE(input().captured());

    input().set_axis("Vertical", -1);  // keys: the focus lands on the modal panel's button
    step();
    EXPECT_EQ(world.ui().navigation_focus(), &close);
    input().press("Submit");
    step();
    // One click came from the touch and one from Submit; the button below got neither.
    EXPECT_EQ(closed.clicks, 2);
    EXPECT_EQ(counter.clicks, 0);

    // The modal panel is destroyed without being unset first, and the system must notice that by
    // the next step.
    world.destroy(ad);
    step();
    EXPECT_FALSE(input().captured()) << "a modal panel that goes releases the input";
}

TEST_F(UiSystemTest, KeysMoveTheFocusToTheNearestButtonThatWay) {
    Button& top = element<Button>("Top", {200, 300}, {100, 40});
    Button& left = element<Button>("Left", {100, 200}, {100, 40});
    Button& right = element<Button>("Right", {300, 200}, {100, 40});
    element<Button>("Bottom", {200, 100}, {100, 40}).navigable = false;  // a play-screen button: not reachable
    // Makes one full push: the step with the axis back at zero lets a second push the same way
    // count as a new one.
    auto push = [&](const char* axis, float value) {
        input().set_axis(axis, value);
        step();
        input().set_axis(axis, 0);
        step();
    };
    push("Vertical", -1);
    EXPECT_EQ(world.ui().navigation_focus(), &top) << "the first push shows the focus on the first button";
    struct Move {
        const char* axis;
        float value;
        const Button* lands_on;
    };
    // Each move starts where the last one ended. Left and Right are equally far from Top, and
    // Left, created first, is expected. From Right only Bottom lies lower, and it is not
    // navigable, so the focus stays.
    const Move moves[] = {{"Vertical", -1, &left}, {"Horizontal", 1, &right}, {"Vertical", -1, &right},
                          {"Vertical", 1, &top}};
    for (const Move& m : moves) {
        push(m.axis, m.value);
        EXPECT_EQ(world.ui().navigation_focus(), m.lands_on) << m.axis << " " << m.value;
    }
    // This point lies outside all four buttons, so the touch hides the focus without pressing
    // anything.
    input().touch_down(0, {5, 5});
    step();
    EXPECT_EQ(world.ui().navigation_focus(), nullptr) << "a touch hides the focus";
}

}  // namespace
}  // namespace astral
