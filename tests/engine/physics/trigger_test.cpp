/*
 * Checks which colliders pair as triggers and which objects hear of it, in what order. Recorders
 * on the objects append a line per event to one global journal; a test changes the scene, runs
 * steps, and takes the journal with events(), which empties it for the next comparison. In the
 * expected journals exits come before enters within a step, and the object of the older collider
 * hears first, so the order in which a test creates its objects matters. The two long tests
 * compute the expected journal anew at each step from positions.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "engine/core/world.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "support/test_world.h"

namespace astral {
namespace {

// Shared by all recorders, which keeps the events of different objects in the order of delivery.
// It outlives the world of a test, so SetUp must clear it.
std::vector<std::string> g_journal;  // "receiver:enter:other" lines of the running test

/// Writes every trigger event of its object to the journal, and runs an optional reaction.
class TriggerRecorder : public Component {
    ASTRAL_COMPONENT(TriggerRecorder, Component)
public:
    std::function<void(Collider&)> on_enter;

protected:
    void on_trigger_enter(Collider& other) override {
        note("enter", other);
        // Runs after the line is written, so the journal still names an object that the reaction
        // destroys.
        if (on_enter) on_enter(other);
    }
    void on_trigger_exit(Collider& other) override { note("exit", other); }

private:
    void note(const char* what, Collider& other) {
        g_journal.push_back(object().name() + ":" + what + ":" + other.object().name());
    }
};
ASTRAL_DEFINE_COMPONENT(TriggerRecorder);

/// Hears only the ends of overlaps.
class ExitListener : public Component {
    ASTRAL_COMPONENT(ExitListener, Component)
protected:
    void on_trigger_exit(Collider&) override {}
};
ASTRAL_DEFINE_COMPONENT(ExitListener);

/// Inherits its base's trigger handlers.
class LoudRecorder : public TriggerRecorder {
    ASTRAL_COMPONENT(LoudRecorder, TriggerRecorder)
};
ASTRAL_DEFINE_COMPONENT(LoudRecorder);

struct Part {
    bool trigger = false;
    bool body = false;
};

using Journal = std::vector<std::string>;

class TriggerTest : public astral::testing::WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        g_journal.clear();
    }

    GameObject& sphere(const std::string& name, Vec3 position, Part part, float radius = 0.5f) {
        GameObject& o = world.create_object(name);
        o.transform().set_position(position);
        // The collider comes last, when its object is placed and any body is there. Colliders made
        // by later calls are younger, and expected journals depend on that.
        o.add_component<TriggerRecorder>();
        if (part.body) o.add_component<Rigidbody>();
        auto& c = o.add_component<SphereCollider>();
        c.radius = radius;
        c.is_trigger = part.trigger;
        return o;
    }
    /// The journal since the last call.
    Journal events() { return std::exchange(g_journal, {}); }
};

// ---- enter and exit under the pair rules ---------------------------------------------------------------------

enum class Ending { move_apart, disable_collider, toggle_collider, deactivate_object, destroy_object };

struct PairCase {
    const char* name;
    Part a, b;
    bool pairs;
    Ending ending;
    Journal after_ending;
    bool comes_back;  ///< re-enable / re-activate a inside the volume afterwards
};

const Journal kEnter = {"a:enter:b", "b:enter:a"};
const Journal kExit = {"a:exit:b", "b:exit:a"};

// Two colliders pair when at least one is a trigger and at least one has a body. An overlap that
// ends by moving apart gives exits; one that ends because a collider is switched off or destroyed
// gives none.
const PairCase kPairCases[] = {
    {"trigger with body vs plain collider", {true, true}, {false, false}, true, Ending::move_apart, kExit, false},
    {"trigger vs plain collider with body", {true, false}, {false, true}, true, Ending::move_apart, kExit, false},
    {"trigger vs trigger, both with bodies", {true, true}, {true, true}, true, Ending::move_apart, kExit, false},
    {"trigger with body vs trigger", {true, true}, {true, false}, true, Ending::move_apart, kExit, false},
    {"trigger vs trigger without bodies", {true, false}, {true, false}, false, Ending::move_apart, {}, false},
    {"plain vs plain, both with bodies", {false, true}, {false, true}, false, Ending::move_apart, {}, false},
    {"trigger vs plain, no body", {true, false}, {false, false}, false, Ending::move_apart, {}, false},
    {"disabled collider: no exit, new enter", {false, true}, {true, false}, true, Ending::disable_collider, {}, true},
    {"collider toggled off and on between steps", {false, true}, {true, false}, true, Ending::toggle_collider, kEnter,
     false},
    {"deactivated object: no exit, new enter", {false, true}, {true, false}, true, Ending::deactivate_object, {},
     true},
    {"destroyed object: no exit", {true, true}, {false, false}, true, Ending::destroy_object, {}, false},
};

TEST_F(TriggerTest, EnterAndExitFollowThePairRules) {
    for (const PairCase& c : kPairCases) {
        SCOPED_TRACE(c.name);
        GameObject& a = sphere("a", {0, 0, 0}, c.a);
        GameObject& b = sphere("b", {0.8f, 0, 0}, c.b);
        // These turn empty when their object is destroyed, which lets the clean-up below skip what
        // a case has already removed.
        Ref<GameObject> a_ref = a, b_ref = b;
        step();
        EXPECT_EQ(events(), c.pairs ? kEnter : Journal{});
        step(5);
        EXPECT_EQ(events(), Journal{}) << "an overlap that goes on, standing still, is not announced again";

        switch (c.ending) {
        case Ending::move_apart: a.transform().set_position({5, 0, 0}); break;
        case Ending::disable_collider: a.get_component<Collider>()->set_enabled(false); break;
        // Off and on between two steps still makes the old pair lapse without an exit and a new
        // one begin, so an enter comes alone.
        case Ending::toggle_collider:
            a.get_component<Collider>()->set_enabled(false);
            a.get_component<Collider>()->set_enabled(true);
            break;
        case Ending::deactivate_object: a.set_active(false); break;
        case Ending::destroy_object: world.destroy(a); break;
        }
        step(2);
        EXPECT_EQ(events(), c.after_ending);

        if (c.comes_back) {
            // Covers both ways of leaving: the call that does not apply to the case changes
            // nothing.
            a.get_component<Collider>()->set_enabled(true);
            a.set_active(true);
            step();
            EXPECT_EQ(events(), kEnter) << "back inside the volume is a new enter";
        }
        if (a_ref) world.destroy(*a_ref);
        if (b_ref) world.destroy(*b_ref);
        // The step carries out the destruction, so the next case starts with no colliders; the
        // last events() throws away anything written meanwhile.
        step();
        EXPECT_EQ(world.physics().collider_count(), 0u);
        events();
    }
}

TEST_F(TriggerTest, BodyObjectHearsItsChildCollidersAndCollidersOfOneBodyNeverPair) {
    GameObject& ship = world.create_object("ship");
    ship.add_component<TriggerRecorder>();
    ship.add_component<Rigidbody>();
    ship.add_component<BoxCollider>().is_trigger = true;  // hull on the body's own object
    GameObject& shield = world.create_object("shield", &ship);
    shield.add_component<TriggerRecorder>();
    shield.add_component<SphereCollider>().is_trigger = true;  // a trigger of the same body, overlapping the hull
    // The rock has no body and is no trigger; the ship's body and triggers make both pairs. At 0.9
    // it overlaps the hull, which ends at 0.5, and the shield of radius 0.5.
    sphere("rock", {0, 0, 0.9f}, {false, false});

    step();
    // The rock meets the hull (whose object is the body's: told once) and the shield (its own object, then the
    // body's); hull and shield, both of the ship's body, never pair.
    EXPECT_EQ(events(), (Journal{"ship:enter:rock", "rock:enter:ship", "shield:enter:rock", "ship:enter:rock",
                                 "rock:enter:shield"}));
    EXPECT_EQ(world.physics().trigger_pair_count(), 2u);
}

// A collider's body changes while the collider stays in physics: a body added above it or on its own object,
// and a re-parenting away from its body. Each change counts from the next step.
TEST_F(TriggerTest, AColliderFollowsBodiesComingAboveItAndItsReparenting) {
    GameObject& ship = world.create_object("ship");
    ship.add_component<TriggerRecorder>();
    GameObject& wing = world.create_object("wing", &ship);
    wing.add_component<TriggerRecorder>();
    wing.add_component<SphereCollider>().is_trigger = true;
    GameObject& pod = world.create_object("pod", &ship);
    pod.add_component<TriggerRecorder>();
    pod.add_component<SphereCollider>().is_trigger = true;
    sphere("rock", {0, 0, 0.9f}, {false, false});
    step(2);
    EXPECT_EQ(events(), Journal{}) << "no body anywhere: nothing pairs";

    // Both children are triggers and now have a body above them, so each pairs with the bodiless
    // rock; with each other they do not, being of one body.
    ship.add_component<Rigidbody>();
    step();
    EXPECT_EQ(events(), (Journal{"wing:enter:rock", "ship:enter:rock", "rock:enter:wing", "pod:enter:rock",
                                 "ship:enter:rock", "rock:enter:pod"}))
        << "the ship's new body carries both children";

    // The pod and the rock stay paired through this change, so neither an exit nor a new enter is
    // written for them.
    pod.add_component<Rigidbody>();
    step();
    EXPECT_EQ(events(), (Journal{"wing:enter:pod", "ship:enter:pod", "pod:enter:wing"}))
        << "a body of its own parts the pod from the ship's body: the pod now meets the wing";

    // The ship is told of no exit, as the wing is no longer under its body. Wing and pod stay
    // paired through the pod's own body.
    wing.transform().set_parent(nullptr);
    step();
    EXPECT_EQ(events(), (Journal{"wing:exit:rock", "rock:exit:wing"}))
        << "away from the ship the wing has no body: it still meets the pod, but no longer the rock";
    EXPECT_EQ(world.physics().trigger_pair_count(), 2u);
}

TEST_F(TriggerTest, CollidersOfLayersThatDoNotPairNeverMeetAndQueriesStillSeeThem) {
    CollisionLayers& layers = world.physics().layers();
    Layer shots = *layers.add("Shots");
    layers.set_pairs(shots, shots, false);
    // The shots are 0.6 apart and overlap each other; the ship between them overlaps both.
    sphere("a", {0, 0, 0}, {true, true}).set_layer(shots);
    sphere("b", {0.6f, 0, 0}, {true, true}).set_layer(shots);
    sphere("ship", {0.3f, 0, 0}, {false, true});

    step();
    EXPECT_EQ(events(), (Journal{"a:enter:ship", "ship:enter:a", "b:enter:ship", "ship:enter:b"}))
        << "the two shots overlap but never pair";
    // The shapes do not move; the change of the layer table alone ends the pairs, with exits.
    layers.set_pairs(shots, Layer::Default, false);
    step();
    EXPECT_EQ(events(), (Journal{"a:exit:ship", "ship:exit:a", "b:exit:ship", "ship:exit:b"}))
        << "pairs whose layers stop pairing end";

    // The layer table does not limit these queries: the sphere finds all three, and the ray first
    // meets a, whose surface is at X = -0.5.
    EXPECT_EQ(world.physics().overlap_sphere({0.3f, 0, 0}, 0.1f).size(), 3u);
    std::optional<RaycastHit> hit = world.physics().raycast({-5, 0, 0}, {1, 0, 0}, 10);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->collider->object().name(), "a");
}

// A moving body's broadphase box reaches ahead of it; the events must still follow the shapes exactly, whether
// the body speeds, turns back, is carried off by hand or stops.
TEST_F(TriggerTest, AMovingBodyMeetsExactlyWhatItsShapeOverlapsAtEachStep) {
    constexpr int kPosts = 10;
    constexpr float kRadius = 0.25f;
    GameObject& ball = sphere("ball", {-1, 0, 0}, {true, true}, kRadius);
    for (int i = 0; i < kPosts; ++i) sphere("p" + std::to_string(i), {float(i), 0, 0}, {false, false}, kRadius);
    auto& body = *ball.get_component<Rigidbody>();

    std::vector<bool> touching(kPosts, false);
    for (int s = 0; s < 60; ++s) {
        if (s == 0) body.set_velocity({30, 0, 0});   // 0.6 a step: past a post or two per step
        if (s == 15) body.set_velocity({-7, 0, 0});  // turns back, slower
        // Velocity is still -7 here, so after the jump the ball goes on by -0.14 a step.
        if (s == 30) ball.transform().set_position({8.55f, 0, 0});
        if (s == 40) body.set_velocity({0, 0, 0});
        if (s == 50) body.set_velocity({0.5f, 0, 0});
        step();

        Journal ended, began;
        float x = ball.transform().position().x;
        for (int i = 0; i < kPosts; ++i) {
            // Taken from the position after the step, as the events must match where the ball ends
            // up. Touching counts: the reach is 0.25 + 0.25 = 0.5, so at X = 5.9 the ball meets p6
            // only.
            bool now = std::fabs(x - float(i)) <= 2 * kRadius;
            if (now == touching[i]) continue;
            std::string post = "p" + std::to_string(i), what = now ? "enter" : "exit";
            (now ? began : ended).insert((now ? began : ended).end(),
                                         {"ball:" + what + ":" + post, post + ":" + what + ":ball"});
            touching[i] = now;
        }
        // Ends go before beginnings, each in post order, and within a pair the ball, which is
        // older, comes first.
        ended.insert(ended.end(), began.begin(), began.end());
        ASSERT_EQ(events(), ended) << "step " << s << ", ball at " << x;
    }
}

// Shots drifting in and out of a large volume (the play area's kind), and the volume moving, switched off and
// on, and a shot deep inside it destroyed, against the overlaps worked out by hand at each step. Places are
// multiples of 1/16, so that touching is exact both here and in the engine.
TEST_F(TriggerTest, ShotsInALargeVolumeMeetItExactlyAsTheyComeAndGo) {
    // Coordinates are whole sixteenths: 7 * 16 = 112 stands for 7 units, 2 beyond the volume's
    // half size, so shots cross its edge both ways.
    constexpr int kShots = 40, kUnit = 16, kReach = 7 * kUnit;
    constexpr float kRadius = 0.25f, kHalf = 5;
    CollisionLayers& layers = world.physics().layers();
    Layer shots = *layers.add("Shots");
    // Without this the shots would pair with each other and add lines and pairs that the sums
    // below leave out.
    layers.set_pairs(shots, shots, false);
    GameObject& area = world.create_object("area");
    area.add_component<TriggerRecorder>();
    auto& volume = area.add_component<BoxCollider>();
    volume.is_trigger = true;
    volume.size = {2 * kHalf, 2, 2 * kHalf};

    std::mt19937 random(11);
    std::uniform_int_distribution<int> place(-kReach, kReach), speed(-3, 3);
    struct Shot {
        Ref<GameObject> object;
        int x, z, vx, vz;
        bool inside = false;
    };
    std::vector<Shot> shot(kShots);
    for (int i = 0; i < kShots; ++i) {
        Shot& s = shot[i];
        s.object = &sphere("s" + std::to_string(i), {}, {true, true}, kRadius);
        s.object->set_layer(shots);
        s.x = place(random), s.z = place(random), s.vx = speed(random), s.vz = speed(random);
    }
    int area_x = 0;
    // Squared distance from the shot's centre to the rectangle of the volume, 0 inside. At x = 84
    // and area_x = 0, dx = 5.25 - 5 = 0.25, equal to the radius, so the shot just touches and
    // counts. Height plays no part, as everything lies at Y = 0.
    auto overlaps = [&](const Shot& s) {
        float dx = std::max(std::fabs(float(s.x - area_x) / kUnit) - kHalf, 0.0f);
        float dz = std::max(std::fabs(float(s.z) / kUnit) - kHalf, 0.0f);
        return volume.enabled() && dx * dx + dz * dz <= kRadius * kRadius;
    };

    for (int step_index = 0; step_index < 200; ++step_index) {
        if (step_index >= 60 && step_index < 80) ++area_x;  // the volume itself moves
        if (step_index == 100) volume.set_enabled(false);   // its pairs drop without an exit
        if (step_index == 110) volume.set_enabled(true);    // and begin anew
        if (step_index == 150) {                            // shots deep inside leap out at once
            // The volume's edge is now at 1.25 + 5 = 6.25, so a shot at 7 is out of reach even
            // after its move in this step.
            for (int i = 0; i < kShots; i += 4) shot[i].x = kReach;
        }
        for (Shot& s : shot) {
            if (!s.object) continue;
            // Turning before the move keeps every place within -112 to 112: at 111 with speed 3,
            // the shot goes to 108.
            if (std::abs(s.x + s.vx) > kReach) s.vx = -s.vx;
            if (std::abs(s.z + s.vz) > kReach) s.vz = -s.vz;
            s.x += s.vx, s.z += s.vz;
            if (step_index % 50 == 49) s.vx = speed(random), s.vz = speed(random);
            s.object->transform().set_position({float(s.x) / kUnit, 0, float(s.z) / kUnit});
        }
        area.transform().set_position({float(area_x) / kUnit, 0, 0});
        if (step_index == 170) {  // a shot deep inside destroyed: its pair ends without an event
            Shot* doomed = nullptr;
            for (Shot& s : shot) {
                // Within 3 units of the centre on both axes, so the pair is sure to exist; the
                // last such shot is taken.
                if (s.object && std::abs(s.x - area_x) < 3 * kUnit && std::abs(s.z) < 3 * kUnit) doomed = &s;
            }
            ASSERT_NE(doomed, nullptr);
            world.destroy(*doomed->object);
        }
        step();

        Journal ended, began;
        size_t pairs = 0;
        for (Shot& s : shot) {
            if (!s.object) {  // removed at the end of the step: its pair still counts as one of the step's
                // Counts the pair in the step of the destruction and clears the flag, so later
                // steps add 0.
                pairs += std::exchange(s.inside, false);
                continue;
            }
            bool now = overlaps(s);
            pairs += now;
            bool was = std::exchange(s.inside, now);
            // At step 100 the volume is switched off: the flags go to false, but no exit is
            // expected.
            if (now == was || step_index == 100) continue;
            std::string name = s.object->name(), what = now ? "enter" : "exit";
            (now ? began : ended)
                .insert((now ? began : ended).end(),
                        {"area:" + what + ":" + name, name + ":" + what + ":area"});
        }
        ended.insert(ended.end(), began.begin(), began.end());
        ASSERT_EQ(events(), ended) << "step " << step_index;
        ASSERT_EQ(world.physics().trigger_pair_count(), pairs) << "step " << step_index;
    }
}

// Delivery skips components that cannot react to trigger events; a type hears them if it or a base overrides
// either handler.
TEST_F(TriggerTest, ComponentTypesKnowWhetherTheyHearTriggerEvents) {
    EXPECT_TRUE(TriggerRecorder::static_type().hears_triggers);
    EXPECT_TRUE(ExitListener::static_type().hears_triggers);
    EXPECT_TRUE(LoudRecorder::static_type().hears_triggers);
    EXPECT_FALSE(Rigidbody::static_type().hears_triggers);
    EXPECT_FALSE(SphereCollider::static_type().hears_triggers);
    EXPECT_FALSE(Component::static_type().hears_triggers);
}

// ---- callbacks that change the scene -------------------------------------------------------------------------

TEST_F(TriggerTest, ADestroyedColliderGetsNoFurtherEventsInTheSameStep) {
    GameObject& bolt = sphere("bolt", {0, 0, 0}, {true, true});
    // The recorder writes its line before it runs this, so one line is expected even though the
    // bolt is destroyed while being told.
    bolt.get_component<TriggerRecorder>()->on_enter = [&](Collider&) { world.destroy(bolt); };
    bolt.add_component<TriggerRecorder>();  // a second listener on the bolt, told after the first
    sphere("left", {-0.5f, 0, 0}, {false, false});
    sphere("right", {0.5f, 0, 0}, {false, false});

    step();
    // Were delivery to go on, the second recorder, the left target and then the pair with the
    // right one would add lines.
    EXPECT_EQ(events(), (Journal{"bolt:enter:left"})) << "the bolt hits one target, once, and nobody hears more";
    EXPECT_EQ(world.physics().collider_count(), 2u);
}

TEST_F(TriggerTest, CallbacksMayDestroyDisableCreateAndMoveWhileEventsAreDelivered) {
    sphere("mine", {0, 0, 0}, {true, true}, 1.0f);
    GameObject& doomed = sphere("doomed", {0.5f, 0, 0}, {false, false});
    GameObject& shy = sphere("shy", {-0.5f, 0, 0}, {false, false});
    GameObject& pushed = sphere("pushed", {0, 0, 0.5f}, {false, false});
    Ref<GameObject> doomed_ref = doomed;
    // Runs in the middle of delivery, when the pairs of this step are already found. doomed gets
    // its line and is then destroyed; the change to shy silences both sides of a pair not yet
    // told; newcomer is too late for this step.
    doomed.get_component<TriggerRecorder>()->on_enter = [&](Collider&) {
        world.destroy(doomed);
        shy.get_component<Collider>()->set_enabled(false);
        pushed.transform().set_position({0, 0, 10});
        sphere("newcomer", {0, 0.5f, 0}, {false, false});
    };

    step();
    // Events of the step, by collider order: mine/doomed, then mine/shy (shy now disabled), mine/pushed (moved
    // away, but its overlap was found in this step).
    EXPECT_EQ(events(), (Journal{"mine:enter:doomed", "doomed:enter:mine", "mine:enter:pushed", "pushed:enter:mine"}));
    EXPECT_FALSE(doomed_ref);

    step();
    // doomed and shy leave without an exit; only the pushed one, still alive and enabled, ends
    // with one. newcomer, 0.5 from the mine, begins now.
    EXPECT_EQ(events(), (Journal{"mine:exit:pushed", "pushed:exit:mine", "mine:enter:newcomer", "newcomer:enter:mine"}));
}

TEST_F(TriggerTest, InstantiatedCopiesEnterAtTheirFirstStep) {
    // The copy must carry the body and the trigger flag from here, as the target has neither.
    GameObject& tmpl = world.create_template("bolt");
    tmpl.add_component<TriggerRecorder>();
    tmpl.add_component<Rigidbody>();
    tmpl.add_component<SphereCollider>().is_trigger = true;
    sphere("target", {0, 0, 3.5f}, {false, false});
    EXPECT_EQ(world.physics().collider_count(), 1u) << "templates never enter physics";

    GameObject& copy = world.instantiate(tmpl, {0, 0, 0}, Quat::identity());
    copy.get_component<Rigidbody>()->set_velocity({0, 0, 50});  // 1 unit per step
    // After two steps the bolt is at Z = 2, 1.5 from the target; contact needs 1 or less. The
    // third step brings it to 3, 0.5 away.
    step(2);
    EXPECT_EQ(events(), Journal{});
    step();
    EXPECT_EQ(events(), (Journal{"target:enter:bolt", "bolt:enter:target"})) << "the older collider hears first";
}

// ---- shapes --------------------------------------------------------------------------------------------------

struct ShapeCase {
    const char* name;
    bool box_probe;  ///< the probe at the origin: a unit box, or else a sphere of radius 0.5
    // Adds the collider and may also scale the object, so it runs after the placing.
    std::function<void(GameObject&)> add_other;
    Vec3 position;
    Quat rotation;
    bool overlaps;
};

// With default sizes the box has sides of 1, and the capsule reaches 0.5 to the side and 1 along
// its axis.
void add_box(GameObject& o) { o.add_component<BoxCollider>(); }
void add_capsule(GameObject& o) { o.add_component<CapsuleCollider>(); }
void add_capsule_along_x(GameObject& o) { o.add_component<CapsuleCollider>().direction = 0; }

// Many of the places lie close to contact, on one side or the other. At the corner (0.9, 0.9) the
// gap to the box is sqrt(0.16 + 0.16) = 0.57, over 0.5, though the bounding boxes overlap. A box
// turned by 45 degrees reaches 0.7071, so against the unit box 1.2071 still touches and 1.22 is
// apart.
const ShapeCase kShapeCases[] = {
    {"sphere touching a box face", false, add_box, {1.0f, 0, 0}, {}, true},
    {"sphere apart from a box face", false, add_box, {1.01f, 0, 0}, {}, false},
    {"sphere apart from a box corner", false, add_box, {0.9f, 0.9f, 0}, {}, false},
    {"sphere reached by a turned box's edge", false, add_box, {1.2f, 0, 0}, Quat::euler(0, 45, 0), true},
    {"sphere in a scaled box",
     false,
     [](GameObject& o) {
         add_box(o);
         o.transform().set_local_scale({4, 1, 1});
     },
     {2.4f, 0, 0},
     {},
     true},
    {"sphere in a box moved by its centre", false, [](GameObject& o) { o.add_component<BoxCollider>().center = {-2, 0, 0}; },
     {2.9f, 0, 0}, {}, true},
    {"sphere against a capsule's side", false, add_capsule, {0.99f, 0, 0}, {}, true},
    {"sphere apart from a capsule's cap", false, add_capsule, {0, 1.52f, 0}, {}, false},
    {"sphere against a capsule along X", false, add_capsule_along_x, {1.45f, 0, 0}, {}, true},
    {"box touching a turned box's edge", true, add_box, {1.2071f, 0, 0}, Quat::euler(0, 0, 45), true},
    {"box apart from a turned box's edge", true, add_box, {1.22f, 0, 0}, Quat::euler(0, 0, 45), false},
    {"box against a capsule along X", true, add_capsule_along_x, {1.49f, 0, 0}, {}, true},
    {"box apart from a capsule along X", true, add_capsule_along_x, {1.52f, 0, 0}, {}, false},
};

TEST_F(TriggerTest, ShapesOverlapWhereTheyMeet) {
    for (const ShapeCase& c : kShapeCases) {
        SCOPED_TRACE(c.name);
        GameObject& probe = world.create_object("probe");
        // One body is enough, and the probe is the trigger, so any overlap at all makes a pair.
        probe.add_component<Rigidbody>();
        Collider& probe_collider = c.box_probe ? static_cast<Collider&>(probe.add_component<BoxCollider>())
                                               : probe.add_component<SphereCollider>();
        probe_collider.is_trigger = true;
        GameObject& other = world.create_object("other");
        other.transform().set_position(c.position);
        other.transform().set_rotation(c.rotation);
        c.add_other(other);
        step();
        EXPECT_EQ(world.physics().trigger_pair_count(), c.overlaps ? 1u : 0u);
        world.destroy(probe);
        world.destroy(other);
        step();
    }
}

}  // namespace
}  // namespace astral
