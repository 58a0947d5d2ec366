// A fixed engine-only scene (seeded bodies that drift, turn back at the walls on routines, and meet as
// triggers) stepped over a few hundred fixed steps at a frame rate unlike the fixed step; a hash of every
// event and of the final positions must equal the pinned value. Any change to the frame's order, the clock,
// the routines, the trigger pairs or the integration shows here, across commits and compilers.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "engine/core/world.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"

namespace astral {
namespace {

/// FNV-1a over the bytes of what the scene reports.
class Fingerprint {
public:
    void add(std::string_view text) {
        for (char c : text) mix(static_cast<uint8_t>(c));
        mix(0);
        ++texts_;
    }
    void add(uint64_t number) {
        for (int i = 0; i < 8; ++i) mix(static_cast<uint8_t>(number >> (8 * i)));
    }
    void add(float number) {
        uint32_t bits;
        std::memcpy(&bits, &number, sizeof bits);
        add(static_cast<uint64_t>(bits));
    }
    uint64_t value() const { return hash_; }
    size_t texts() const { return texts_; }

private:
    void mix(uint8_t byte) {
        hash_ ^= byte;
        hash_ *= 1099511628211ull;
    }
    uint64_t hash_ = 1469598136282308461ull;
    size_t texts_ = 0;
};

Fingerprint* g_fingerprint = nullptr;  // of the running test

/// Drifts, turns back on a routine at random intervals or when past a wall, and reports its meetings.
class Drifter : public Component {
    ASTRAL_COMPONENT(Drifter, Component)
protected:
    void start() override { start_routine(wander()); }
    void fixed_update() override {
        Rigidbody* body = get_component<Rigidbody>();
        Vec3 p = body->position();
        Vec3 v = body->velocity();
        if ((p.x > kWall && v.x > 0) || (p.x < -kWall && v.x < 0)) v.x = -v.x;
        if ((p.z > kWall && v.z > 0) || (p.z < -kWall && v.z < 0)) v.z = -v.z;
        body->set_velocity(v);
    }
    void on_trigger_enter(Collider& other) override { note("enter", other); }
    void on_trigger_exit(Collider& other) override { note("exit", other); }

private:
    static constexpr float kWall = 6;

    Routine wander() {
        Random& random = world().random();
        while (true) {
            co_await wait_seconds(random.range(0.1f, 0.6f));
            Rigidbody* body = get_component<Rigidbody>();
            body->set_velocity(body->velocity() * -1 + Vec3{random.range(-1.0f, 1.0f), 0, 0});
            g_fingerprint->add("turn " + object().name());
            g_fingerprint->add(world().frame_count());
        }
    }
    void note(const char* what, Collider& other) {
        g_fingerprint->add(object().name() + " " + what + " " + other.object().name());
        g_fingerprint->add(world().fixed_step_count());
    }
};
ASTRAL_DEFINE_COMPONENT(Drifter);

Fingerprint run_scene() {
    Fingerprint fingerprint;
    g_fingerprint = &fingerprint;
    {
        World world{WorldSettings{7, 0.02f}};
        world.log().set_stream(nullptr);
        Random& random = world.random();
        for (int i = 0; i < 24; ++i) {
            GameObject& object = world.create_object("Body" + std::to_string(i));
            object.transform().set_position({random.range(-5.0f, 5.0f), 0, random.range(-5.0f, 5.0f)});
            Vec3 velocity{random.range(-3.0f, 3.0f), 0, random.range(-3.0f, 3.0f)};
            object.add_component<Rigidbody>().set_velocity(velocity);
            object.add_component<SphereCollider>().is_trigger = true;
            object.add_component<Drifter>();
        }
        for (int frame = 0; frame < 400; ++frame) world.frame(1.0f / 60);  // 333 fixed steps
        world.for_each_object([&](const GameObject& object) {
            Vec3 p = object.transform().position();
            fingerprint.add(p.x);
            fingerprint.add(p.z);
        });
        fingerprint.add(world.fixed_step_count());
    }
    g_fingerprint = nullptr;
    return fingerprint;
}

TEST(DeterminismFingerprint, AFixedEngineSceneEndsAsPinned) {
    constexpr uint64_t kPinned = 17141922595163498793ull;
    Fingerprint run = run_scene();
    ASSERT_GT(run.texts(), 500u) << "the scene must turn and meet often enough to pin something";
    uint64_t fingerprint = run.value();
    EXPECT_EQ(fingerprint, run_scene().value())
        << "two runs in one process differ: more than the seed decides";
    EXPECT_EQ(fingerprint, kPinned)
        << "The engine's fixed scene no longer ends as pinned (fingerprint " << fingerprint << ").\n"
        << "If the change is meant to move the engine's simulation (frame order, clock, routines, triggers,\n"
        << "integration), re-pin by setting kPinned in this test to that number, and say why in the commit.";
}

}  // namespace
}  // namespace astral
