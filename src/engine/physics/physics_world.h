#pragma once
// Physics on Bullet's collision library: the engine integrates bodies itself and uses Bullet to find overlaps
// (trigger events) and to answer queries.
//
// Trigger events: after each fixed step, each pair of enabled colliders on active objects that overlap, of which
// at least one is a trigger and at least one belongs to a body, gets on_trigger_enter when the overlap begins and
// on_trigger_exit when it ends, on both sides (the collider's object and, if different, its body's object).
// A collider that is disabled, deactivated or removed drops its pairs without an exit event.

#include <memory>
#include <optional>
#include <vector>

#include "engine/math/quat.h"
#include "engine/math/vec.h"

namespace astral {

class World;
class Collider;
class Rigidbody;

struct RaycastHit {
    Collider* collider = nullptr;  ///< valid until the end of the frame
    Vec3 point;
    Vec3 normal;
    float distance = 0;
};

class PhysicsWorld {
public:
    explicit PhysicsWorld(World& world);
    ~PhysicsWorld();
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    /// Whether queries see trigger colliders (default: yes).
    bool queries_hit_triggers = true;

    /// Every collider overlapping the sphere, on all layers.
    std::vector<Collider*> overlap_sphere(Vec3 center, float radius);
    /// The nearest hit within max_distance, skipping the IgnoreRaycast layer and colliders containing the origin.
    std::optional<RaycastHit> raycast(Vec3 origin, Vec3 direction, float max_distance);
    /// Every collider the swept box meets, skipping IgnoreRaycast; colliders overlapping the box at its start are
    /// included with distance 0. Flat boxes (a zero extent) are valid.
    std::vector<RaycastHit> box_cast_all(Vec3 center, Vec3 half_extents, Quat orientation, Vec3 direction,
                                         float max_distance);

    // Called by the world's fixed step.
    void integrate(float dt);
    void dispatch_triggers();

    // Called by colliders and bodies as they enter and leave the simulation.
    void add(Collider& collider);
    void remove(Collider& collider);
    void add(Rigidbody& body);
    void remove(Rigidbody& body);

    size_t collider_count() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace astral
