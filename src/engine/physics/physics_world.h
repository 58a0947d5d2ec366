#pragma once
// Physics: the engine integrates bodies itself, finds the trigger pairs with a grid of its own
// (detail/box_grid.h) and uses Bullet's collision library to answer queries.
//
// Trigger events: after each fixed step, each pair of enabled colliders on active objects that overlap, of
// which at least one is a trigger and at least one belongs to a body, gets on_trigger_enter when the overlap
// begins and on_trigger_exit when it ends, on both sides (the collider's object and, if different, its body's
// object). Colliders of one body never pair with each other, nor do colliders whose objects' layers do not
// pair (layers(); by default every layer pairs with every layer). A collider that is disabled, deactivated or
// removed drops its pairs without an exit event; back inside a volume it enters anew. Objects marked for
// destruction get no further events. Events come in a fixed order (ended pairs, then new ones, each by the
// order in which the colliders first entered physics), and callbacks may destroy, disable, create or move
// anything.
//
// The scene's shapes are read before each overlap test, and before a query when a transform has changed or a
// collider has come since; Bullet gets the changed ones only when a query comes. Shape fields changed without
// a transform change (a radius, a centre) reach the queries at the next fixed step. Queries do not look at
// the layer pairing: ray casts and box casts skip IgnoreRaycast, overlap queries see every layer.

#include <cstddef>
#include <memory>
#include <optional>
#include <vector>

#include "engine/math/quat.h"
#include "engine/math/vec.h"
#include "engine/physics/collision_layers.h"

namespace astral {

class World;
class Component;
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

    /// Every collider overlapping or touching the sphere, on all layers, in collider order.
    std::vector<Collider*> overlap_sphere(Vec3 center, float radius);
    /// The nearest hit within max_distance (infinity for no limit) along `direction` (any length), skipping the
    /// IgnoreRaycast layer and colliders containing the origin.
    std::optional<RaycastHit> raycast(Vec3 origin, Vec3 direction, float max_distance);
    /// Every collider the swept box meets, skipping IgnoreRaycast, by distance then collider order; colliders
    /// overlapping the box at its start are included with distance 0, the box centre as point and the reverse
    /// direction as normal. Flat boxes (a zero extent) are valid; a zero direction finds only the start overlaps.
    std::vector<RaycastHit> box_cast_all(Vec3 center, Vec3 half_extents, Quat orientation, Vec3 direction,
                                         float max_distance);
    // Queries with a non-finite argument (other than an infinite distance) are refused with an error and find
    // nothing.

    /// Moves every enabled body by one fixed step of `dt` seconds.
    void integrate(float dt);
    /// Finds the overlaps of the step and delivers the trigger events.
    void dispatch_triggers();

    /// Called by colliders and bodies as they enter (on_enable) and leave (on_disable) the simulation.
    void add(Collider& collider);
    void remove(Collider& collider);
    void add(Rigidbody& body);
    void remove(Rigidbody& body);

    /// The named layers and which of them pair for trigger events (default: every layer with every layer).
    CollisionLayers& layers();
    const CollisionLayers& layers() const;

    /// Colliders in the physics world (enabled, on active objects).
    size_t collider_count() const;
    /// Pairs overlapping under the trigger rules at the last step.
    size_t trigger_pair_count() const;

private:
    struct Impl;
    /// Calls on_trigger_enter or on_trigger_exit of `receiver`.
    static void notify(Component& receiver, Collider& other, bool enter);

    std::unique_ptr<Impl> impl_;
};

}  // namespace astral
