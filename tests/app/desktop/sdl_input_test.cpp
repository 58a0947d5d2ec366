/*
 * Feeds hand-made SDL events to an SdlInputMapper and reads the outcome from the Input it writes
 * to. Each simulated frame hands over its events first and then calls begin_frame, after which
 * touches, axes, buttons and typed text are checked. Mapper and input keep their state between the
 * frames of a test, so the order of the frames matters.
 */
#include "app/desktop/sdl_input.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "engine/input/input.h"

namespace astral {
namespace {

// `which` is the id of the mouse. SDL_TOUCH_MOUSEID there marks a mouse event that SDL made from a
// finger.
SDL_Event mouse_button(Uint32 type, int x, int y, Uint32 which = 0) {
    SDL_Event e{};
    e.type = type;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.which = which;
    e.button.x = x;
    e.button.y = y;
    return e;
}

SDL_Event mouse_motion(int x, int y) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.x = x;
    e.motion.y = y;
    return e;
}

// SDL sends further key-down events with `repeat` set while a key is held.
SDL_Event key(Uint32 type, SDL_Scancode code, bool repeat = false) {
    SDL_Event e{};
    e.type = type;
    e.key.keysym.scancode = code;
    e.key.repeat = repeat ? 1 : 0;
    return e;
}

// SDL gives finger positions as fractions of the window, 0 to 1, not in pixels. All fingers here
// share one touch device and differ by finger id alone.
SDL_Event finger(Uint32 type, SDL_FingerID id, float x, float y) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.touchId = 7;
    e.tfinger.fingerId = id;
    e.tfinger.x = x;
    e.tfinger.y = y;
    return e;
}

class SdlInputTest : public ::testing::Test {
protected:
    Input input;
    // Declared after `input`, because members are built in that order and the mapper is given it.
    SdlInputMapper mapper{input};

    // Both sizes are equal, so one window pixel is one screen pixel and only the vertical flip
    // shows: row 200 becomes 959 - 200 = 759.
    void SetUp() override { mapper.set_view(540, 960, 540, 960); }
    // begin_frame comes last: events handled before it belong to the frame it opens, so a press
    // shows as began in the same call.
    void frame(const std::vector<SDL_Event>& events) {
        for (const SDL_Event& e : events) mapper.handle(e);
        input.begin_frame();
    }
};

TEST_F(SdlInputTest, AHeldLeftMouseButtonIsTouchZeroWithItsPhases) {
    struct Frame {
        std::vector<SDL_Event> events;
        std::optional<TouchPhase> phase;  ///< none: no touch this frame
        Vec2 position;
    };
    // Window rows count down from the top; screen pixels count up from the bottom.
    const std::vector<Frame> frames = {
        {{mouse_motion(5, 5)}, std::nullopt, {}},  // moving without the button is no touch
        {{mouse_button(SDL_MOUSEBUTTONDOWN, 100, 200)}, TouchPhase::began, {100, 759}},
        {{}, TouchPhase::stationary, {100, 759}},
        {{mouse_motion(120, 210), mouse_motion(130, 220)}, TouchPhase::moved, {130, 739}},
        {{mouse_motion(130, 220)}, TouchPhase::stationary, {130, 739}},
        {{mouse_motion(900, -50)}, TouchPhase::moved, {539, 959}},  // held outside: kept on the screen's edge
        {{mouse_button(SDL_MOUSEBUTTONUP, 900, -50)}, TouchPhase::ended, {539, 959}},
        {{}, std::nullopt, {}},
        {{mouse_button(SDL_MOUSEBUTTONDOWN, 10, 10), mouse_button(SDL_MOUSEBUTTONUP, 10, 10)}, TouchPhase::began, {10, 949}},
        {{}, TouchPhase::ended, {10, 949}},  // a click within one frame still ends in the next
        {{mouse_button(SDL_MOUSEBUTTONDOWN, 10, 10, SDL_TOUCH_MOUSEID)}, std::nullopt, {}},  // made up from a finger
    };
    // The frames build on one another: a touch that began in one row is still held in the next.
    for (size_t i = 0; i < frames.size(); ++i) {
        SCOPED_TRACE("frame " + std::to_string(i));
        frame(frames[i].events);
        if (!frames[i].phase) {
            EXPECT_EQ(input.touch_count(), 0);
            continue;
        }
        ASSERT_EQ(input.touch_count(), 1);
        EXPECT_EQ(input.touch(0).id, 0);
        EXPECT_EQ(input.touch(0).phase, *frames[i].phase);
        EXPECT_EQ(input.touch(0).position, frames[i].position);
    }
}

TEST_F(SdlInputTest, FingersBecomeTouchesBesideTheMouse) {
    // The mouse holds id 0, so the fingers take 1 and 2 in the order they come down.
    frame({mouse_button(SDL_MOUSEBUTTONDOWN, 0, 0), finger(SDL_FINGERDOWN, 42, 0.5f, 0.25f),
           finger(SDL_FINGERDOWN, 43, 0, 1)});
    ASSERT_EQ(input.touch_count(), 3);
    EXPECT_EQ(input.touch(1).id, 1);
    // 0.5 * 540 = 270 across, and 0.25 * 960 = 240 down from the top, which is 959 - 240 = 719
    // from the bottom.
    EXPECT_EQ(input.touch(1).position, (Vec2{270, 719}));
    EXPECT_EQ(input.touch(2).id, 2);
    frame({finger(SDL_FINGERUP, 42, 0.5f, 0.25f), finger(SDL_FINGERMOTION, 43, 0.1f, 1)});
    // A lifted finger stays in the list for the frame in which it ends, so the indices have not
    // shifted yet.
    EXPECT_EQ(input.touch(1).phase, TouchPhase::ended);
    EXPECT_EQ(input.touch(2).phase, TouchPhase::moved);
    frame({finger(SDL_FINGERDOWN, 44, 0.5f, 0.5f)});  // the free id is used again
    // Ids 0 and 2 are still held, so the new finger gets 1 rather than 3, yet it is listed last.
    // Index and id are therefore not the same thing.
    EXPECT_EQ(input.touch(input.touch_count() - 1).id, 1);
}

TEST_F(SdlInputTest, KeysDriveTheNamedAxesAndButtons) {
    frame({key(SDL_KEYDOWN, SDL_SCANCODE_LEFT), key(SDL_KEYDOWN, SDL_SCANCODE_W), key(SDL_KEYDOWN, SDL_SCANCODE_SPACE)});
    EXPECT_EQ(input.axis("Horizontal"), -1);
    EXPECT_EQ(input.axis("Vertical"), 1);
    EXPECT_TRUE(input.button_down("Fire1"));
    // The left arrow is still down from the frame before, so D adds +1 to its -1.
    frame({key(SDL_KEYDOWN, SDL_SCANCODE_D), key(SDL_KEYDOWN, SDL_SCANCODE_SPACE, true)});
    EXPECT_EQ(input.axis("Horizontal"), 0);  // left and right together cancel
    EXPECT_TRUE(input.button("Fire1"));
    EXPECT_FALSE(input.button_down("Fire1"));  // a key repeat is no new press
    frame({key(SDL_KEYUP, SDL_SCANCODE_LEFT), key(SDL_KEYUP, SDL_SCANCODE_SPACE)});
    EXPECT_EQ(input.axis("Horizontal"), 1);
    EXPECT_TRUE(input.button_up("Fire1"));

    const std::pair<SDL_Scancode, const char*> buttons[] = {
        {SDL_SCANCODE_1, "Weapon1"}, {SDL_SCANCODE_2, "Weapon2"},  {SDL_SCANCODE_3, "Weapon3"},
        {SDL_SCANCODE_RETURN, "Submit"}, {SDL_SCANCODE_P, "Pause"}, {SDL_SCANCODE_ESCAPE, "Cancel"}};
    for (const auto& [code, name] : buttons) {
        // Press and release go into separate frames, so that each edge can be seen by itself.
        frame({key(SDL_KEYDOWN, code)});
        EXPECT_TRUE(input.button_down(name)) << name;
        frame({key(SDL_KEYUP, code)});
        EXPECT_TRUE(input.button_up(name)) << name;
    }
}

TEST_F(SdlInputTest, WhileAFieldHasTheFocusTypingKeysTypeTextOnly) {
    // Set before any key arrives: P and W would otherwise press Pause and move the Vertical axis.
    mapper.set_text_entry(true);
    SDL_Event text{};
    text.type = SDL_TEXTINPUT;
    std::snprintf(text.text.text, sizeof text.text.text, "%s", "pw");
    frame({key(SDL_KEYDOWN, SDL_SCANCODE_P), key(SDL_KEYDOWN, SDL_SCANCODE_W), text,
           key(SDL_KEYDOWN, SDL_SCANCODE_BACKSPACE), key(SDL_KEYDOWN, SDL_SCANCODE_BACKSPACE, true),
           key(SDL_KEYDOWN, SDL_SCANCODE_RETURN)});
    EXPECT_FALSE(input.button("Pause"));
    EXPECT_EQ(input.axis("Vertical"), 0);
    // The text comes from the SDL_TEXTINPUT event, not from the P and W key events beside it.
    EXPECT_EQ(input.typed_text(), "pw");
    // Unlike a button press, a repeated backspace counts: one press and one repeat make two.
    EXPECT_EQ(input.backspaces(), 2);
    // Return still acts as a button during text entry, so a form can be submitted from its field.
    EXPECT_TRUE(input.button_down("Submit"));
}

TEST_F(SdlInputTest, LosingTheWindowFocusLetsGoOfEverythingHeld) {
    frame({key(SDL_KEYDOWN, SDL_SCANCODE_RIGHT), key(SDL_KEYDOWN, SDL_SCANCODE_SPACE),
           mouse_button(SDL_MOUSEBUTTONDOWN, 50, 50)});
    SDL_Event lost{};
    lost.type = SDL_WINDOWEVENT;
    lost.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    frame({lost});
    EXPECT_EQ(input.axis("Horizontal"), 0);
    EXPECT_TRUE(input.button_up("Fire1"));
    ASSERT_EQ(input.touch_count(), 1);
    // The touch is cancelled, not ended, so code reading it can tell a lost focus from a real
    // release.
    EXPECT_EQ(input.touch(0).phase, TouchPhase::cancelled);
    // Keys let go while the window was away do not release anything twice.
    frame({key(SDL_KEYUP, SDL_SCANCODE_SPACE), mouse_button(SDL_MOUSEBUTTONUP, 50, 50)});
    EXPECT_FALSE(input.button_up("Fire1"));
    // The cancelled touch lasted one frame, and the late button-up does not bring it back as an
    // ended one.
    EXPECT_EQ(input.touch_count(), 0);
}

}  // namespace
}  // namespace astral
