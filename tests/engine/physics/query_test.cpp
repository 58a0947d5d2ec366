/*
 * Checks the physics queries (raycast, box_cast_all, overlap_sphere) on small scenes whose
 * distances can be worked out by hand. The fixture's helpers create an object, place it and then
 * add a collider; the tests then query the world, often without a step between, since queries must
 * see the present placement. Casts skip the IgnoreRaycast layer here while overlap_sphere does
 * not, and queries_hit_triggers decides for the world whether triggers are seen.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "engine/core/world.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "support/test_world.h"
#include "support/vec_near.h"

namespace astral {
namespace {

using testing::expect_near;

constexpr float kInfinity = std::numeric_limits<float>::infinity();
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

class QueryTest : public astral::testing::WorldTest {
protected:
    PhysicsWorld& physics() { return world.physics(); }

    GameObject& object(const std::string& name, Vec3 position, Layer layer = Layer::Default) {
        GameObject& o = world.create_object(name);
        o.transform().set_position(position);
        o.set_layer(layer);
        return o;
    }
    BoxCollider& box(const std::string& name, Vec3 position, Vec3 size, bool trigger = false) {
        auto& c = object(name, position).add_component<BoxCollider>();
        c.size = size;
        c.is_trigger = trigger;
        return c;
    }
    SphereCollider& sphere(const std::string& name, Vec3 position, float radius, Layer layer = Layer::Default) {
        auto& c = object(name, position, layer).add_component<SphereCollider>();
        c.radius = radius;
        return c;
    }
    // Keeps the order of the query, so a test on names also fixes the order of the results.
    static std::vector<std::string> names(const std::vector<Collider*>& colliders) {
        std::vector<std::string> out;
        for (Collider* c : colliders) out.push_back(c->object().name());
        return out;
    }
};

TEST_F(QueryTest, RaycastFromInsideABoxVolumeHitsWhatLiesBeyond) {
    // Spans Z from -20 to 20, so the first ray starts inside it and the later one, from -30, meets
    // its face after 10.
    BoxCollider& boundary = box("boundary", {}, {20, 2, 40}, true);
    BoxCollider& enemy = box("enemy", {0, 0, 10}, {1, 1, 1});

    auto hit = physics().raycast({0, 0, 0}, Vec3::forward(), kInfinity);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->collider, &enemy) << "the volume containing the origin is skipped";
    EXPECT_NEAR(hit->distance, 9.5f, 1e-3f);
    expect_near(hit->point, {0, 0, 9.5f}, 1e-3f);
    expect_near(hit->normal, {0, 0, -1}, 1e-3f);
    EXPECT_FALSE(physics().raycast({0, 0, 0}, -Vec3::forward(), kInfinity)) << "nothing behind, the volume skipped";

    auto from_outside = physics().raycast({0, 0, -30}, Vec3::forward(), 100);
    ASSERT_TRUE(from_outside);
    EXPECT_EQ(from_outside->collider, &boundary) << "queries see triggers by default";
    EXPECT_NEAR(from_outside->distance, 10, 1e-3f);
    physics().queries_hit_triggers = false;
    from_outside = physics().raycast({0, 0, -30}, Vec3::forward(), 100);
    ASSERT_TRUE(from_outside);
    EXPECT_EQ(from_outside->collider, &enemy);
}

TEST_F(QueryTest, RayStopsAtTheFirstOfThreeColliders) {
    auto& far = object("far", {9, 0, 0}).add_component<CapsuleCollider>();
    // Lies along Z, so a ray along X meets its side at 9 - 0.5 = 8.5.
    far.direction = 2;
    SphereCollider& middle = sphere("middle", {6, 0, 0}, 0.5f);
    BoxCollider& near = box("near", {3, 0, 0}, {1, 1, 1});

    // The direction has length 2 but the distance is 2.5, measured in world units: the near face
    // of a unit box at X = 3.
    auto hit = physics().raycast({0, 0, 0}, {2, 0, 0}, kInfinity);  // any length of direction
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->collider, &near);
    EXPECT_NEAR(hit->distance, 2.5f, 1e-3f);

    near.object().set_layer(Layer::IgnoreRaycast);
    hit = physics().raycast({0, 0, 0}, {1, 0, 0}, kInfinity);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->collider, &middle);
    EXPECT_NEAR(hit->distance, 5.5f, 1e-3f);

    // Taking the nearest collider out, by layer or by disabling it, uncovers the next one without
    // a step.
    middle.set_enabled(false);
    hit = physics().raycast({0, 0, 0}, {1, 0, 0}, 100);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->collider, &far);
    EXPECT_NEAR(hit->distance, 8.5f, 1e-3f);
    EXPECT_FALSE(physics().raycast({0, 0, 0}, {1, 0, 0}, 8.4f)) << "beyond the maximum distance";
    EXPECT_FALSE(physics().raycast({0, 0, 0}, {0, 0, 0}, 100)) << "no direction, no hit";
}

TEST_F(QueryTest, FlatBoxSweepMeetsTwoCollidersOfOneObjectAndOneOfAnother) {
    // A beam: a segment one unit wide (no height, no depth) swept along +Z from the ship.
    BoxCollider& ship = box("ship", {0, 0, 0}, {1, 1, 1});
    GameObject& enemy = object("enemy", {0, 0, 6});
    // Offset by its centre, the hull is at Z = 6 - 1 = 5 and its near face at 4.5; the tail is at
    // 8, its face at 7.5.
    auto& hull = enemy.add_component<BoxCollider>();
    hull.center = {0, 0, -1};
    auto& tail = enemy.add_component<BoxCollider>();
    tail.center = {0, 0, 2};
    SphereCollider& rock = sphere("rock", {0.7f, 0, 12}, 0.5f);
    // Neither is hit: the ghost is on the ignored layer, and the other sphere begins at X = 1.5
    // while the segment ends at 0.5.
    sphere("ghost", {0, 0, 3}, 0.5f, Layer::IgnoreRaycast);
    sphere("aside", {2, 0, 9}, 0.5f);

    std::vector<RaycastHit> hits = physics().box_cast_all({0, 0, 0}, {0.5f, 0, 0}, Quat::identity(), Vec3::forward(), 30);
    ASSERT_EQ(hits.size(), 4u);
    EXPECT_EQ(hits[0].collider, &ship) << "overlapping the start";
    EXPECT_EQ(hits[0].distance, 0);
    EXPECT_EQ(hits[1].collider, &hull);
    EXPECT_NEAR(hits[1].distance, 4.5f, 1e-3f);
    EXPECT_EQ(hits[2].collider, &tail);
    EXPECT_NEAR(hits[2].distance, 7.5f, 1e-3f);
    EXPECT_EQ(hits[3].collider, &rock);
    // The end at X = 0.5 is 0.2 from the rock's centre line, so it touches sqrt(0.25 - 0.04) =
    // sqrt(0.21) before the centre, at about 11.54.
    EXPECT_NEAR(hits[3].distance, 12 - std::sqrt(0.21f), 1e-3f) << "met by the segment's end";

    // A yaw of 90 degrees lays the segment along Z at X = 0; the rock begins at X = 0.7 - 0.5 =
    // 0.2.
    hits = physics().box_cast_all({0, 0, 0}, {0.5f, 0, 0}, Quat::euler(0, 90, 0), Vec3::forward(), 30);
    ASSERT_EQ(hits.size(), 3u) << "turned along the sweep the segment is thin: it misses the rock";
    EXPECT_EQ(hits[2].collider, &tail);

    hits = physics().box_cast_all({0, 0, 0}, {0.5f, 0, 0}, Quat::identity(), Vec3::forward(), 6);
    ASSERT_EQ(hits.size(), 2u);
    EXPECT_EQ(hits[1].collider, &hull);
}

TEST_F(QueryTest, OverlapSphereFindsCollidersAtExactlyTouchingDistanceOnAllLayers) {
    // The first three each come within 2 - 0.5 = 1.5 of the origin; the last stays 2.5 away.
    sphere("ball", {2, 0, 0}, 0.5f);
    box("crate", {0, 0, -2}, {1, 1, 1}).object().set_layer(Layer::IgnoreRaycast);
    box("volume", {0, 0, 2}, {1, 1, 1}, true);
    sphere("far", {0, 3, 0}, 0.5f);

    using Names = std::vector<std::string>;
    EXPECT_EQ(names(physics().overlap_sphere({}, 1.5f)), (Names{"ball", "crate", "volume"}));
    EXPECT_EQ(names(physics().overlap_sphere({}, 1.49f)), Names{});
    physics().queries_hit_triggers = false;
    EXPECT_EQ(names(physics().overlap_sphere({}, 1.5f)), (Names{"ball", "crate"}));
}

TEST_F(QueryTest, QueriesSeeMovesAndScalesMadeBetweenSteps) {
    // No step is run in this test, so each result depends on the query itself picking up the new
    // transform.
    SphereCollider& ball = sphere("ball", {10, 0, 0}, 0.5f);
    EXPECT_TRUE(physics().overlap_sphere({}, 1).empty());
    ball.transform().set_position({1.2f, 0, 0});
    EXPECT_EQ(physics().overlap_sphere({}, 1).size(), 1u);
    ball.transform().set_position({3, 0, 0});
    EXPECT_TRUE(physics().overlap_sphere({}, 1).empty());
    // The radius becomes 4 * 0.5 = 2, so the ball reaches to X = 1 and just touches the query
    // sphere.
    ball.transform().set_local_scale({1, 4, 1});  // the largest axis scales the radius
    EXPECT_EQ(physics().overlap_sphere({}, 1).size(), 1u);
}

// A slow body stays inside the box Bullet's broadphase holds for it from step to step; rays must still meet
// it where it is now.
TEST_F(QueryTest, RaysMeetASlowBodyWhereItIsAtEachStep) {
    SphereCollider& ball = sphere("ball", {5, 0, 0}, 0.5f);
    ball.object().add_component<Rigidbody>().set_velocity({1, 0, 0});
    for (int i = 0; i < 10; ++i) {
        step();
        std::optional<RaycastHit> hit = physics().raycast({}, {1, 0, 0}, 100);
        ASSERT_TRUE(hit);
        // The ball moves 0.02 a step, far more than the tolerance, so a ray that met last step's
        // shape would fail.
        EXPECT_NEAR(hit->distance, ball.transform().position().x - 0.5f, 1e-4f) << "step " << i;
    }
}

TEST_F(QueryTest, RemovedAndDeactivatedCollidersLeaveBullet) {
    GameObject& parent = object("parent", {});
    parent.add_component<SphereCollider>();
    world.create_object("child", &parent).add_component<BoxCollider>();
    GameObject& other = object("other", {0, 0, 0.5f});
    other.add_component<CapsuleCollider>();
    step();
    ASSERT_EQ(physics().overlap_sphere({}, 1).size(), 3u);

    // Switching an object off takes its collider out at once, with no step; switching it on below
    // brings it back the same way.
    other.set_active(false);
    EXPECT_EQ(physics().overlap_sphere({}, 1).size(), 2u);
    // The child's collider goes with the parent, and the inactive object's is not counted, which
    // leaves 0.
    world.destroy(parent);
    step();
    EXPECT_TRUE(physics().overlap_sphere({}, 1).empty());
    EXPECT_FALSE(physics().raycast({0, 0, -5}, Vec3::forward(), kInfinity));
    EXPECT_TRUE(physics().box_cast_all({}, {1, 1, 1}, Quat::identity(), Vec3::forward(), 5).empty());
    EXPECT_EQ(physics().collider_count(), 0u);
    other.set_active(true);
    EXPECT_EQ(physics().overlap_sphere({}, 1).size(), 1u);
}

TEST_F(QueryTest, NonFiniteValuesNeverReachBullet) {
    sphere("ball", {}, 0.5f);
    EXPECT_TRUE(physics().overlap_sphere({kNaN, 0, 0}, 1).empty());
    // An infinite maximum distance is accepted elsewhere; an infinite direction is refused, which
    // gives an empty result and an error.
    EXPECT_FALSE(physics().raycast({0, 0, -5}, {0, 0, kInfinity}, 10));
    EXPECT_TRUE(physics().box_cast_all({}, {1, kNaN, 1}, Quat::identity(), Vec3::forward(), 5).empty());
    EXPECT_TRUE(logged(LogLevel::error, "Refused overlap_sphere with a non-finite argument."));
    EXPECT_TRUE(logged(LogLevel::error, "Refused raycast with a non-finite argument."));
    EXPECT_TRUE(logged(LogLevel::error, "Refused box_cast_all with a non-finite argument."));

    SphereCollider& bad = sphere("bad", {0, 0, 3}, kNaN);
    step(2);
    // Three refused queries and one report for the collider make 4; the second step adds none.
    EXPECT_EQ(world_log().count(LogLevel::error), 4u) << "reported once";
    EXPECT_TRUE(logged(LogLevel::error, "The collider of object 'bad' has a non-finite size or placement; it is "
                                        "left out of physics until it is finite."));
    EXPECT_EQ(physics().overlap_sphere({0, 0, 3}, 1).size(), 0u);
    // Nothing has to be registered again: the next step takes the collider in once its radius is
    // finite.
    bad.radius = 0.5f;
    step();
    EXPECT_EQ(physics().overlap_sphere({0, 0, 3}, 1).size(), 1u);
}

}  // namespace
}  // namespace astral
