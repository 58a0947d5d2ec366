#pragma once
// Colliders: sphere, box and capsule, with a centre offset, a trigger flag, the component's enabled flag and the
// object's layer. A collider belongs to the nearest Rigidbody on its object or an ancestor.
// Shapes follow the object's lossy scale: a sphere's radius by the largest axis, a box's size per axis, a capsule's
// height by its own axis and its radius by the larger of the other two.

#include "engine/core/component.h"
#include "engine/core/type_info.h"
#include "engine/physics/bounds.h"
#include "engine/physics/collider_shape.h"

namespace astral {

class Rigidbody;

class Collider : public Component {
    ASTRAL_COMPONENT(Collider, Component)
public:
    bool is_trigger = false;
    Vec3 center{};  ///< offset in the object's local space

    /// The shape placed in world space, with the object's placement and lossy scale.
    virtual ColliderShape world_shape() const = 0;
    /// World-space axis-aligned bounding box.
    Bounds bounds() const { return world_shape().bounds(); }
    /// The nearest body on this object or an ancestor, or nullptr.
    Rigidbody* attached_rigidbody() const;

    /// Engine-private: the physics world's data for this collider while it is in the physics world.
    void* physics_data = nullptr;
    /// Engine-private: the order in which colliders first entered the physics world (0 before); results and
    /// trigger events follow it.
    uint64_t physics_order = 0;

protected:
    void on_enable() override;
    void on_disable() override;
};

class SphereCollider : public Collider {
    ASTRAL_COMPONENT(SphereCollider, Collider)
public:
    float radius = 0.5f;
    ColliderShape world_shape() const override;
    /// Radius in world units (scaled by the largest axis of the object's scale).
    float world_radius() const;
};

class BoxCollider : public Collider {
    ASTRAL_COMPONENT(BoxCollider, Collider)
public:
    Vec3 size{1, 1, 1};
    ColliderShape world_shape() const override;
};

class CapsuleCollider : public Collider {
    ASTRAL_COMPONENT(CapsuleCollider, Collider)
public:
    float radius = 0.5f;
    float height = 2.0f;  ///< end to end, caps included
    int direction = 1;    ///< axis: 0 = X, 1 = Y, 2 = Z (other values count as Y)
    ColliderShape world_shape() const override;
};

}  // namespace astral
