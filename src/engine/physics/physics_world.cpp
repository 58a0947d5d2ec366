#include "engine/physics/physics_world.h"

#include <algorithm>

#include "engine/core/world.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"

namespace astral {

// Placeholder until the Bullet world lands: integration only, no overlaps and no query hits.
struct PhysicsWorld::Impl {
    std::vector<Rigidbody*> bodies;
    std::vector<Collider*> colliders;
};

PhysicsWorld::PhysicsWorld(World&) : impl_(std::make_unique<Impl>()) {}
PhysicsWorld::~PhysicsWorld() = default;

std::vector<Collider*> PhysicsWorld::overlap_sphere(Vec3, float) { return {}; }
std::optional<RaycastHit> PhysicsWorld::raycast(Vec3, Vec3, float) { return std::nullopt; }
std::vector<RaycastHit> PhysicsWorld::box_cast_all(Vec3, Vec3, Quat, Vec3, float) { return {}; }

void PhysicsWorld::integrate(float dt) {
    for (Rigidbody* body : impl_->bodies) body->integrate(dt);
}

void PhysicsWorld::dispatch_triggers() {}

void PhysicsWorld::add(Collider& c) { impl_->colliders.push_back(&c); }
void PhysicsWorld::remove(Collider& c) { std::erase(impl_->colliders, &c); }
void PhysicsWorld::add(Rigidbody& b) { impl_->bodies.push_back(&b); }
void PhysicsWorld::remove(Rigidbody& b) { std::erase(impl_->bodies, &b); }
size_t PhysicsWorld::collider_count() const { return impl_->colliders.size(); }

}  // namespace astral
