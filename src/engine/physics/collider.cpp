/*
 * Turns collider components into shapes in world space and enters them in the physics world while
 * they are enabled. Each world_shape() reads the object's lossy scale, lets placed() set position
 * and rotation, then adds its own dimensions. Nothing is cached here, so a shape reflects the
 * transform at the time of the call.
 */
#include "engine/physics/collider.h"

#include <algorithm>
#include <cmath>

#include "engine/core/world.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"

namespace astral {

ASTRAL_DEFINE_COMPONENT(Collider, ASTRAL_FIELD(is_trigger), ASTRAL_FIELD(center));
ASTRAL_DEFINE_COMPONENT(SphereCollider, ASTRAL_FIELD(radius));
ASTRAL_DEFINE_COMPONENT(BoxCollider, ASTRAL_FIELD(size));
ASTRAL_DEFINE_COMPONENT(CapsuleCollider, ASTRAL_FIELD(radius), ASTRAL_FIELD(height), ASTRAL_FIELD(direction));

// Walks up from the collider's own object, so a body there wins over one on an ancestor.
Rigidbody* Collider::attached_rigidbody() const {
    for (const Transform* t = &transform(); t; t = t->parent()) {
        if (auto* body = t->object().get_component<Rigidbody>()) return body;
    }
    return nullptr;
}

void Collider::on_enable() { world().physics().add(*this); }
void Collider::on_disable() { world().physics().remove(*this); }

namespace {
Vec3 abs(Vec3 v) { return {std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)}; }

float component(Vec3 v, int axis) { return axis == 0 ? v.x : axis == 2 ? v.z : v.y; }

// The placement shared by every shape: the centre offset moves with the object's rotation and scale.
ColliderShape placed(const Collider& c, ColliderShape::Kind kind, Vec3 object_scale) {
    const Transform& t = c.transform();
    ColliderShape shape;
    shape.kind = kind;
    shape.rotation = t.rotation();
    shape.position = t.position();
    // The offset is scaled first and then rotated, so the scale acts along the object's own axes.
    // The signed scale is used, so a negative axis mirrors the offset.
    if (c.center != Vec3{}) shape.position += shape.rotation * scale(object_scale, c.center);
    return shape;
}

float sphere_radius(float radius, Vec3 object_scale) {
    Vec3 s = abs(object_scale);
    // Radius 0.5 under scale (1, -3, 2) gives 1.5.
    return std::fabs(radius) * std::max({s.x, s.y, s.z});
}
}  // namespace

float SphereCollider::world_radius() const { return sphere_radius(radius, transform().lossy_scale()); }

ColliderShape SphereCollider::world_shape() const {
    Vec3 s = transform().lossy_scale();
    ColliderShape shape = placed(*this, ColliderShape::Kind::sphere, s);
    shape.radius = sphere_radius(radius, s);
    return shape;
}

ColliderShape BoxCollider::world_shape() const {
    Vec3 s = transform().lossy_scale();
    ColliderShape shape = placed(*this, ColliderShape::Kind::box, s);
    shape.half_extents = scale(abs(size), abs(s)) * 0.5f;
    return shape;
}

ColliderShape CapsuleCollider::world_shape() const {
    Vec3 s = transform().lossy_scale();
    ColliderShape shape = placed(*this, ColliderShape::Kind::capsule, s);
    int axis = direction == 0 || direction == 2 ? direction : 1;
    // Made absolute only after placed() has used the signs for the centre offset.
    s = abs(s);
    // Adding 1 and 2 modulo 3 picks the other two axes: for Y (1) they are Z (2) and X (0).
    float across = std::max(component(s, (axis + 1) % 3), component(s, (axis + 2) % 3));
    shape.axis = axis;
    shape.radius = std::fabs(radius) * across;
    // Radius 0.5 and height 2 along Y under scale (1, 3, 2) give radius 1 and half length 3 - 1 =
    // 2. A height below the diameter is clamped to 0, which leaves a sphere.
    shape.half_length = std::max(0.0f, std::fabs(height) * component(s, axis) * 0.5f - shape.radius);
    return shape;
}

}  // namespace astral
