/*
 * Queues raw input and calls begin_frame to turn it into the state that readers see for one frame.
 * Presses, axes, touches and focus changes made between two calls show after the next one, and
 * touch events that cannot share a frame are held back. A listener hears the events as they are
 * queued, and a capture hides the state from ordinary readers.
 */
#include "engine/input/input.h"

#include <gtest/gtest.h>

#include <vector>

namespace astral {
namespace {

// Keeps copies of the events in the order in which they are heard, so the whole stream can be
// compared at the end.
struct Collector : InputListener {
    std::vector<InputEvent> events;
    void on_input(const InputEvent& event) override { events.push_back(event); }
};

TEST(InputTest, TouchEventsThatCannotHappenInOneFrameWaitForTheNext) {
    Input input;
    input.touch_down(3, {1, 1});
    // Applies the first touch on its own, so that the release below ends a touch that readers have
    // already seen.
    input.begin_frame();
    // Let go and down again at once (a finger's id reused), then moved: a second touch, one frame later.
    input.touch_up(3);
    input.touch_down(3, {5, 5});
    input.touch_move(3, {6, 6});
    // Only the release is applied here. The new touch has the same id and would overwrite the
    // ended one, so it waits for the next frame along with its move.
    input.begin_frame();
    ASSERT_EQ(input.touch_count(), 1);
    EXPECT_EQ(input.touch(0).phase, TouchPhase::ended);
    input.begin_frame();
    ASSERT_EQ(input.touch_count(), 1);
    EXPECT_EQ(input.touch(0).phase, TouchPhase::began);
    // The waiting move is folded into the start, so the second touch begins at (6, 6) and not at
    // (5, 5).
    EXPECT_EQ(input.touch(0).position, (Vec2{6, 6}));
    input.begin_frame();
    EXPECT_EQ(input.touch(0).phase, TouchPhase::stationary);
}

TEST(InputTest, TheListenerHearsEveryQueuedEventAndReleaseAllLetsGoOfWhatIsHeld) {
    Input input;
    Collector collector;
    input.set_listener(&collector);
    input.press("Fire1");
    // Beyond the axis range on purpose: the listener must be told 1, not 3.
    input.set_axis("Horizontal", 3);
    input.touch_down(0, {10, 20});
    input.begin_frame();
    input.press("Weapon2");  // queued, not yet applied: still let go
    input.release_all();
    // Detached before the text is typed, so the expected list below has no entry for it.
    input.set_listener(nullptr);
    input.type_text("ignored by the listener");
    input.begin_frame();

    EXPECT_FALSE(input.button("Fire1"));
    EXPECT_FALSE(input.button("Weapon2"));
    EXPECT_EQ(input.axis("Horizontal"), 0);
    EXPECT_EQ(input.touch(0).phase, TouchPhase::cancelled);
    using Kind = InputEvent::Kind;
    std::vector<Kind> kinds;
    for (const InputEvent& e : collector.events) kinds.push_back(e.kind);
    // The first four are the inputs as sent; the other four come from release_all, which lets go
    // of both buttons, returns the axis to 0 and cancels the touch.
    EXPECT_EQ(kinds, (std::vector<Kind>{Kind::press, Kind::axis, Kind::touch_down, Kind::press, Kind::release,
                                        Kind::release, Kind::axis, Kind::touch_cancel}));
    EXPECT_EQ(collector.events[1].value, 1);  // clamped as applied
}

TEST(InputTest, FocusChangesBetweenFramesAndAwayAndBackStillCountsAsAway) {
    struct Case {
        std::vector<bool> changes;  ///< true: focus in
        bool lost, gained, has_focus;
    };
    // Input starts out focused, as the case without changes shows. Both flags can be set in one
    // frame, and has_focus then gives the state at the end.
    const Case cases[] = {
        {{false}, true, false, false},
        {{false, true}, true, true, true},  // away and back before the frame: still away, to pause the game
        {{true}, false, true, true},
        {{}, false, false, true},
    };
    for (const Case& c : cases) {
        Input input;
        for (bool in : c.changes) in ? input.focus_in() : input.focus_out();
        input.begin_frame();
        EXPECT_EQ(input.focus_lost(), c.lost);
        EXPECT_EQ(input.focus_gained(), c.gained);
        EXPECT_EQ(input.has_focus(), c.has_focus);
        // A second frame without changes clears the flag, so a reader must look at it in each
        // frame.
        input.begin_frame();
        EXPECT_FALSE(input.focus_lost()) << "for one frame";
    }
}

TEST(InputTest, WhileCapturedReadersSeeNothingAndTheCapturerSeesThrough) {
    Input input;
    input.press("Submit");
    input.set_axis("Horizontal", 1);
    input.touch_down(0, {10, 10});
    input.begin_frame();
    input.set_captured(true);
    EXPECT_FALSE(input.button_down("Submit"));
    EXPECT_FALSE(input.button("Submit"));
    EXPECT_EQ(input.axis("Horizontal"), 0);
    // The touch is hidden from ordinary readers only; all_touches still lists it while the capture
    // lasts.
    EXPECT_EQ(input.touch_count(), 0);
    EXPECT_TRUE(input.captured_button_down("Submit"));
    EXPECT_EQ(input.captured_axis("Horizontal"), 1);
    EXPECT_EQ(input.all_touches().size(), 1u);
    input.set_captured(false);
    // Uses up the press but not the hold, so the two reads below differ for the same button.
    input.consume("Submit");
    EXPECT_FALSE(input.button_down("Submit")) << "a used-up press reads as not gone down";
    EXPECT_TRUE(input.button("Submit")) << "the button is still held";
}

}  // namespace
}  // namespace astral
