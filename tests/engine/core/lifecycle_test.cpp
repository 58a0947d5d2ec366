/*
 * Pins down when component callbacks run and when objects come and go. Test components append to
 * one shared journal, and the tests compare it with the exact order they expect. Many changes show
 * only after step(), so tests usually act, step and then look. The later tests leave the journal
 * aside and check searches, parenting, refused positions and scene loading on the world itself.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/world.h"
#include "support/test_world.h"

namespace astral {
namespace {

std::vector<std::string> g_events;  // the journal of the test that runs; outlives its world

class Recorder : public Component {
    ASTRAL_COMPONENT(Recorder, Component)
public:
    // A declared field, so a copy made from a template carries the template's label; entries read
    // like "t:awake".
    std::string label = "r";

protected:
    void awake() override { note("awake"); }
    void on_enable() override { note("enable"); }
    void on_disable() override { note("disable"); }
    void start() override { note("start"); }
    void fixed_update() override { note("fixed"); }
    void update() override { note("update"); }
    void late_update() override { note("late"); }
    void on_destroy() override { note("destroy"); }

private:
    void note(const char* what) { g_events.push_back(label + ":" + what); }
};
ASTRAL_DEFINE_COMPONENT(Recorder, ASTRAL_FIELD(label));

/// Lives through the lifecycle without taking part in the frame's update phases.
class Quiet : public Component {
    ASTRAL_COMPONENT(Quiet, Component)
protected:
    void start() override { g_events.push_back("quiet:start"); }
    void on_destroy() override { g_events.push_back("quiet:destroy"); }
};
ASTRAL_DEFINE_COMPONENT(Quiet);

/// A quiet component whose subclass does update, late.
class LateQuiet : public Quiet {
    // Inherits start and on_destroy from Quiet, so it also writes "quiet:start" and
    // "quiet:destroy"; the tests therefore expect those entries twice.
    ASTRAL_COMPONENT(LateQuiet, Quiet)
protected:
    void late_update() override { g_events.push_back("latequiet:late"); }
};
ASTRAL_DEFINE_COMPONENT(LateQuiet);

/// Has an update of its own with other parameters, but leaves the frame's update as it is.
class Overloaded : public Component {
    ASTRAL_COMPONENT(Overloaded, Component)
public:
    // Overrides nothing, and by C++ name lookup it would hide Component::update(). The using
    // declaration below makes both visible again, so the name stands for two functions and
    // has_updates must still come out false.
    void update(int) {}

protected:
    using Component::update;
};
ASTRAL_DEFINE_COMPONENT(Overloaded);

class LifecycleTest : public astral::testing::WorldTest {
protected:
    std::vector<std::string>& events = g_events;
    void SetUp() override {
        WorldTest::SetUp();
        // Cleared after the base set-up, so that entries left by an earlier test or written during
        // set-up do not count.
        g_events.clear();
    }
};

TEST_F(LifecycleTest, InstantiateWakesTheCopyAndStartsItBeforeItsFirstStep) {
    GameObject& tmpl = world.create_template("thing");
    tmpl.add_component<Recorder>().label = "t";
    EXPECT_TRUE(events.empty()) << "templates never run";

    GameObject& copy = world.instantiate(tmpl, {1, 0, 2}, Quat::identity());
    // A marker of the test's own: what stands before it ran inside instantiate, what follows ran
    // in the step.
    events.push_back("after instantiate");
    EXPECT_EQ(copy.transform().position(), (Vec3{1, 0, 2}));
    step();
    const std::vector<std::string> expected = {"t:awake", "t:enable", "after instantiate", "t:start", "t:fixed",
                                               "t:update", "t:late"};
    EXPECT_EQ(events, expected);
}

TEST_F(LifecycleTest, OnlyComponentsThatUpdateAreCalledInTheUpdatePhasesAndKeepTheirOrder) {
    EXPECT_TRUE(Recorder::static_type().has_updates);
    EXPECT_FALSE(Quiet::static_type().has_updates);
    EXPECT_TRUE(LateQuiet::static_type().has_updates);
    EXPECT_FALSE(Overloaded::static_type().has_updates);

    GameObject& object = world.create_object("o");
    object.add_component<Recorder>().label = "a";
    object.add_component<Quiet>();
    object.add_component<LateQuiet>();
    object.add_component<Overloaded>();
    object.add_component<Recorder>().label = "b";
    // Drops what adding the components wrote, so the list below begins with the step.
    events.clear();
    step();
    // Each phase runs through all components before the next phase begins, and within a phase they
    // keep the order in which they were added. So both Recorders pass through fixed before either
    // reaches update.
    const std::vector<std::string> first = {"a:start", "quiet:start", "quiet:start", "b:start", "a:fixed",
                                            "b:fixed", "a:update", "b:update", "a:late", "latequiet:late", "b:late"};
    EXPECT_EQ(events, first);
    events.clear();
    world.destroy(object);
    step();
    EXPECT_EQ(std::count(events.begin(), events.end(), "quiet:destroy"), 2) << "quiet ones still hear their end";
}

TEST_F(LifecycleTest, StartWaitsForEnableAndDisabledComponentsGetNoCallbacks) {
    GameObject& object = world.create_object("o");
    Recorder& r = object.add_component<Recorder>();
    r.set_enabled(false);
    events.clear();
    step();
    EXPECT_TRUE(events.empty());
    // The start held back while the component was disabled is not lost: it runs in the first step
    // after enabling, and on_enable comes before it.
    r.set_enabled(true);
    step();
    EXPECT_EQ(events.front(), "r:enable");
    EXPECT_EQ(events[1], "r:start");
}

TEST_F(LifecycleTest, DestroyedObjectIsReachableUntilTheEndOfTheStep) {
    GameObject& object = world.create_object("doomed");
    object.set_tag("Enemy");
    Ref<GameObject> ref = object;
    Ref<Recorder> comp = object.add_component<Recorder>();
    // Lets the component start now, so that no start entry appears in the journal checked at the
    // end.
    step();
    world.destroy(object);
    world.destroy(object);  // twice is harmless
    // The two questions differ for a marked object: the reference still converts to true because
    // the object exists, while alive() already says no. Tag searches also still find it.
    EXPECT_TRUE(ref);
    EXPECT_FALSE(ref.alive());
    EXPECT_EQ(world.find_with_tag("Enemy"), &object);
    events.clear();
    // The marked object gets its fixed update but no update or late update, then is disabled and
    // destroyed. The single destroy entry shows that the second destroy call added nothing.
    step();
    EXPECT_FALSE(ref);
    EXPECT_FALSE(comp);
    EXPECT_EQ(world.find_with_tag("Enemy"), nullptr);
    // Still simulated in the step in which it was marked, removed at that step's end.
    EXPECT_EQ(events, (std::vector<std::string>{"r:fixed", "r:disable", "r:destroy"}));
}

TEST_F(LifecycleTest, DestroyWithDelayAndChildrenGoWithTheirParent) {
    GameObject& parent = world.create_object("parent");
    Ref<GameObject> child = world.create_object("child", &parent);
    world.destroy(parent, 0.1f);
    // At 0.08 s the delay of 0.1 s has not run out; the next 0.04 s bring the total to 0.12 s.
    // Only the parent was marked, so the child's end shows that it went along.
    run_for(0.08f);
    EXPECT_TRUE(child);
    run_for(0.04f);
    EXPECT_FALSE(child);
}

TEST_F(LifecycleTest, SearchesSeeOnlyActiveObjects) {
    GameObject& a = world.create_object("A");
    GameObject& b = world.create_object("B", &a);
    b.set_tag("Wave");
    EXPECT_EQ(world.find("A/B"), &b);
    EXPECT_EQ(world.find("B"), &b);
    EXPECT_EQ(world.find_all_with_tag("Wave").size(), 1u);
    // B itself stays switched on; it drops out of the world's searches because its parent is
    // inactive.
    a.set_active(false);
    EXPECT_EQ(world.find("A/B"), nullptr);
    EXPECT_EQ(world.find_with_tag("Wave"), nullptr);
    EXPECT_EQ(a.transform().find("B"), &b.transform()) << "a direct child is found active or not";
}

TEST_F(LifecycleTest, ReparentingKeepsOrDropsWorldPlacement) {
    GameObject& parent = world.create_object("p");
    parent.transform().set_position({10, 0, 0});
    parent.transform().set_rotation(Quat::euler(0, 90, 0));
    GameObject& kept = world.create_object("kept");
    kept.transform().set_position({1, 0, 1});
    // With true the child stays where it is in the world, so its local placement has to change to
    // make up for the parent's.
    kept.transform().set_parent(&parent.transform(), true);
    EXPECT_NEAR((kept.transform().position() - Vec3{1, 0, 1}).length(), 0, 1e-5f);
    GameObject& local = world.create_object("local");
    local.transform().set_position({0, 0, 1});
    // With false the old position is read as local to the parent. The parent's yaw of 90 turns (0,
    // 0, 1) into (1, 0, 0), and its position adds 10 along X, giving (11, 0, 0).
    local.transform().set_parent(&parent.transform(), false);
    EXPECT_NEAR((local.transform().position() - Vec3{11, 0, 0}).length(), 0, 1e-5f);
}

TEST_F(LifecycleTest, NonFiniteTransformIsRefused) {
    GameObject& object = world.create_object("ship");
    object.transform().set_position({1, 2, 3});
    // One bad coordinate refuses the whole position: the valid zeros for Y and Z are not taken
    // over either.
    object.transform().set_position({NAN, 0, 0});
    EXPECT_EQ(object.transform().position(), (Vec3{1, 2, 3}));
    EXPECT_TRUE(logged(LogLevel::error, "Refused a non-finite position for object 'ship'."));
}

TEST_F(LifecycleTest, PersistentObjectsSurviveLoadScene) {
    Ref<GameObject> kept = world.create_object("kept");
    world.keep_across_loads(*kept);
    Ref<GameObject> gone = world.create_object("gone");
    bool built = false;
    // The builder writes to a local variable by reference, so it must have run before the test
    // ends. Loading clears the old scene except for objects passed to keep_across_loads.
    world.load_scene([&](World& w) {
        w.create_object("new");
        built = true;
    });
    step();
    EXPECT_TRUE(built);
    EXPECT_TRUE(kept);
    EXPECT_FALSE(gone);
    EXPECT_NE(world.find("new"), nullptr);
}

}  // namespace
}  // namespace astral
