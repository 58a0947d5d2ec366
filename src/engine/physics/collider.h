#pragma once
// Colliders: sphere, box and capsule, with a centre offset, a trigger flag, the component's enabled flag and the
// object's layer. A collider belongs to the nearest Rigidbody on its object or an ancestor.

#include "engine/core/component.h"
#include "engine/core/type_info.h"
#include "engine/physics/bounds.h"

namespace astral {

class Rigidbody;

class Collider : public Component {
    ASTRAL_COMPONENT(Collider, Component)
public:
    bool is_trigger = false;
    Vec3 center{};  ///< offset in the object's local space

    /// World-space axis-aligned bounding box.
    virtual Bounds bounds() const = 0;
    /// The nearest body on this object or an ancestor, or nullptr.
    Rigidbody* attached_rigidbody() const;

    /// Engine-private: the physics world's data for this collider.
    void* physics_data = nullptr;

protected:
    void on_enable() override;
    void on_disable() override;
};

class SphereCollider : public Collider {
    ASTRAL_COMPONENT(SphereCollider, Collider)
public:
    float radius = 0.5f;
    Bounds bounds() const override;
    /// Radius in world units (scaled by the largest axis of the object's scale).
    float world_radius() const;
};

class BoxCollider : public Collider {
    ASTRAL_COMPONENT(BoxCollider, Collider)
public:
    Vec3 size{1, 1, 1};
    Bounds bounds() const override;
};

class CapsuleCollider : public Collider {
    ASTRAL_COMPONENT(CapsuleCollider, Collider)
public:
    float radius = 0.5f;
    float height = 2.0f;  ///< end to end, caps included
    int direction = 1;    ///< axis: 0 = X, 1 = Y, 2 = Z
    Bounds bounds() const override;
};

}  // namespace astral
