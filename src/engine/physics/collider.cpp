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

// Bounds of a box of half size `half` centred at local `center`, in the transform's world space.
Bounds oriented_box_bounds(const Transform& t, Vec3 center, Vec3 half) {
    Quat r = t.rotation();
    Vec3 s = abs(t.lossy_scale());
    Vec3 h = scale(half, s);
    Vec3 ax = abs(r.right()) * h.x, ay = abs(r.up()) * h.y, az = abs(r.forward()) * h.z;
    return {t.transform_point(center), ax + ay + az};
}
}  // namespace

float SphereCollider::world_radius() const {
    Vec3 s = abs(transform().lossy_scale());
    return radius * std::max({s.x, s.y, s.z});
}

Bounds SphereCollider::bounds() const {
    float r = world_radius();
    return {transform().transform_point(center), {r, r, r}};
}

Bounds BoxCollider::bounds() const { return oriented_box_bounds(transform(), center, size * 0.5f); }

Bounds CapsuleCollider::bounds() const {
    Vec3 half{radius, radius, radius};
    float axis_half = std::max(height * 0.5f, radius);
    if (direction == 0) half.x = axis_half;
    else if (direction == 2) half.z = axis_half;
    else half.y = axis_half;
    return oriented_box_bounds(transform(), center, half);
}

}  // namespace astral
