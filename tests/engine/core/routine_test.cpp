/*
 * Checks when routines started on a component run, wait, resume and end, with the test world
 * stepped by hand. A routine runs at once up to its first wait; after that it moves on only inside
 * a frame, so the tests compare frame numbers and counters before and after each step. Time waits
 * follow the scaled game clock, while frame waits follow the frames themselves. The last tests
 * cover the end of a routine with its object, an explicit stop, and a wait on a result that comes
 * from outside.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/world.h"
#include "support/test_world.h"

namespace astral {
namespace {

// Has no behaviour of its own; it is there because a routine is started on a component and ends
// with that component's object.
class Host : public Component {
    ASTRAL_COMPONENT(Host, Component)
};
ASTRAL_DEFINE_COMPONENT(Host);

using RoutineTest = astral::testing::WorldTest;

// The suspended routine holds references to the vector and the world, so both must still exist
// whenever it resumes.
Routine record_after_wait(std::vector<std::string>& events, float seconds, const World& world) {
    events.push_back("before");
    co_await wait_seconds(seconds);
    events.push_back("after@" + std::to_string(world.frame_count()));
}

TEST_F(RoutineTest, RunsSynchronouslyToItsFirstWait) {
    Host& host = world.create_object("host").add_component<Host>();
    std::vector<std::string> events;
    host.start_routine(record_after_wait(events, 1.0f, world));
    EXPECT_EQ(events, std::vector<std::string>{"before"});
}

TEST_F(RoutineTest, WaitOfZeroOrLessNeverResumesInItsOwnFrame) {
    for (float wait : {0.0f, -1.0f}) {
        Host& host = world.create_object("host").add_component<Host>();
        std::vector<std::string> events;
        step();
        // The number is read before the start, so the single step below makes it frame + 1, the
        // earliest frame in which the routine may resume.
        uint64_t frame = world.frame_count();
        host.start_routine(record_after_wait(events, wait, world));
        step();
        ASSERT_EQ(events.size(), 2u);
        EXPECT_EQ(events[1], "after@" + std::to_string(frame + 1));
    }
}

TEST_F(RoutineTest, SecondsStallAtTimeScaleZeroWhileFramesGoOn) {
    Host& host = world.create_object("host").add_component<Host>();
    int frames_seen = 0;
    bool waited = false;
    // The counter is a parameter and not a capture: parameters are kept in the coroutine's own
    // frame, while captures stay in the lambda object, which may be gone when the routine resumes.
    auto count_frames = [](int& n) -> Routine {
        for (;;) {
            co_await next_frame();
            ++n;
        }
    };
    auto wait_then_flag = [](bool& flag) -> Routine {
        co_await wait_seconds(0.1f);
        flag = true;
    };
    host.start_routine(count_frames(frames_seen));
    host.start_routine(wait_then_flag(waited));
    world.set_time_scale(0);
    // The counting routine already stands at its first wait, so 20 steps give exactly 20
    // increments, while the 0.1 second wait gets no nearer to its end.
    step(20);
    EXPECT_FALSE(waited);
    EXPECT_EQ(frames_seen, 20);
    world.set_time_scale(1);
    run_for(0.1f);
    EXPECT_TRUE(waited);
}

TEST_F(RoutineTest, WaitOfZeroOrLessStallsWhileGameTimeStandsStill) {
    // The tiny positive wait belongs here too: at time scale 0 a frame adds no time, so even 1e-7
    // seconds are not reached.
    for (float wait : {0.0f, -1.0f, 1e-7f}) {
        Host& host = world.create_object("host").add_component<Host>();
        std::vector<std::string> events;
        world.set_time_scale(0);
        host.start_routine(record_after_wait(events, wait, world));
        step(10);
        EXPECT_EQ(events.size(), 1u) << "wait " << wait << " resumed at time scale 0";
        world.set_time_scale(1);
        step();
        ASSERT_EQ(events.size(), 2u) << "wait " << wait;
        EXPECT_EQ(events[1], "after@" + std::to_string(world.frame_count())) << "wait " << wait;
    }
}

TEST_F(RoutineTest, ResumesAtTheFirstFrameAtOrAfterTheWait) {
    Host& host = world.create_object("host").add_component<Host>();
    float resumed_at = -1;
    auto wait = [](float& at, World& w) -> Routine {
        co_await wait_seconds(0.05f);
        at = w.time();
    };
    host.start_routine(wait(resumed_at, world));
    // Each step is 0.02 seconds, so two steps reach 0.04, still short of 0.05.
    step(2);
    EXPECT_EQ(resumed_at, -1);
    step();  // 0.06 >= 0.05
    EXPECT_NEAR(resumed_at, 0.06f, 1e-5f);
}

TEST_F(RoutineTest, EndsWithItsObjectDestroyedOrDeactivated) {
    // Each way of ending the object is a plain function, so that the same checks run for all
    // three.
    struct Case {
        const char* name;
        void (*end)(World&, GameObject&);
    };
    const Case cases[] = {
        {"destroyed", [](World& w, GameObject& o) { w.destroy(o); }},
        {"deactivated", [](World&, GameObject& o) { o.set_active(false); }},
        {"parent deactivated", [](World&, GameObject& o) { o.transform().parent()->object().set_active(false); }},
    };
    for (const Case& c : cases) {
        GameObject& parent = world.create_object("parent");
        GameObject& object = world.create_object("child", &parent);
        Host& host = object.add_component<Host>();
        int ticks = 0;
        auto tick = [](int& n) -> Routine {
            for (;;) {
                ++n;
                co_await next_frame();
            }
        };
        host.start_routine(tick(ticks));
        step(2);
        // One tick comes from the start itself, which runs to the first wait, and one from each of
        // the two steps.
        EXPECT_EQ(ticks, 3) << c.name;
        // The reference reads as empty once the object is destroyed, so the reactivation below is
        // skipped in that case.
        Ref<GameObject> object_ref = object;
        c.end(world, object);
        step(3);
        EXPECT_EQ(ticks, 3) << c.name;
        if (object_ref) object_ref->set_active(true);
        // Needed for the case where the parent was switched off: the child would otherwise stay
        // inactive in the hierarchy and the last check would prove nothing.
        parent.set_active(true);
        step(2);
        EXPECT_EQ(ticks, 3) << c.name << ": a routine does not come back with its object";
    }
    // The ended routines are gone from the world's bookkeeping, not merely left suspended.
    EXPECT_EQ(world.routines().live_count(), 0u);
}

TEST_F(RoutineTest, StopEndsTheRoutineAndRunsItsDestructors) {
    Host& host = world.create_object("host").add_component<Host>();
    auto alive = std::make_shared<int>(0);
    // The only owner is moved into the routine's parameter, so the weak pointer expires exactly
    // when the coroutine's frame is destroyed.
    std::weak_ptr<int> watch = alive;
    auto hold = [](std::shared_ptr<int> p) -> Routine {
        co_await wait_seconds(100);
        ++*p;
    };
    RoutineHandle h = host.start_routine(hold(std::move(alive)));
    EXPECT_FALSE(watch.expired());
    host.stop_routine(h);
    EXPECT_TRUE(watch.expired());
    host.stop_routine(h);  // twice is harmless
}

TEST_F(RoutineTest, PendingResultResumesInTheFrameAfterItArrives) {
    Host& host = world.create_object("host").add_component<Host>();
    Pending<int> reply;
    int got = 0;
    uint64_t got_frame = 0;
    // The pending value is passed by copy, yet the copy shares its state with reply: resolving
    // reply below is what wakes the routine.
    auto await_reply = [](Pending<int> p, int& out, uint64_t& frame, World& w) -> Routine {
        out = co_await p;
        frame = w.frame_count();
    };
    host.start_routine(await_reply(reply, got, got_frame, world));
    step(3);
    EXPECT_EQ(got, 0);
    reply.resolve(7);  // between frames
    uint64_t next = world.frame_count() + 1;
    step();
    EXPECT_EQ(got, 7);
    EXPECT_EQ(got_frame, next);
}

}  // namespace
}  // namespace astral
