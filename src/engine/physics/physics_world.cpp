#include "engine/physics/physics_world.h"

#include <btBulletCollisionCommon.h>

#include <algorithm>
#include <array>
#include <cassert>
#include <cmath>
#include <string>

#include "engine/core/world.h"
#include "engine/physics/collider.h"
#include "engine/physics/detail/box_grid.h"
#include "engine/physics/detail/bullet_math.h"
#include "engine/physics/detail/collider_proxy.h"
#include "engine/physics/detail/convex_overlap.h"
#include "engine/physics/detail/held_pairs.h"
#include "engine/physics/detail/query_callbacks.h"
#include "engine/physics/detail/trigger_pairs.h"
#include "engine/physics/rigidbody.h"

namespace astral {

using detail::ColliderProxy;
using detail::HeldPairs;
using detail::QueryFilter;
using detail::TriggerPair;

namespace {
// Bullet's broadphase boxes reach this many fixed steps ahead along the body's velocity, so that a moving box
// is refitted about every other step when queries come at every step.
constexpr float kLookAheadSteps = 1;

// Only queries are asked of Bullet: the narrowphase pools can stay small.
btDefaultCollisionConstructionInfo small_pools() {
    btDefaultCollisionConstructionInfo info;
    info.m_defaultMaxPersistentManifoldPoolSize = 16;
    info.m_defaultMaxCollisionAlgorithmPoolSize = 16;
    return info;
}

// The collider is still in physics under the same registration, and neither gone nor going.
bool registered(const Ref<Collider>& ref, uint64_t id) {
    const Collider* c = ref.get();
    if (!c) return false;
    const ColliderProxy* proxy = ColliderProxy::of(*c);
    return proxy && proxy->id() == id && c->is_active_and_enabled() && !c->object().marked_for_destroy();
}

bool still_paired(const TriggerPair& pair) {
    return registered(pair.first, pair.first_id) && registered(pair.second, pair.second_id);
}

bool earlier(const RaycastHit& a, const RaycastHit& b) {
    if (a.distance != b.distance) return a.distance < b.distance;
    return a.collider->physics_order < b.collider->physics_order;
}

Vec3 abs(Vec3 v) { return {std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)}; }

}  // namespace

struct PhysicsWorld::Impl {
    explicit Impl(World& w) : world(w) {
        // Bullet answers queries only: the trigger pairs come from the engine's grid, so Bullet never
        // searches for pairs (no search at a move, and a pair cache that keeps nothing).
        broadphase.m_deferedcollide = true;
        // The boxes handed to Bullet already look ahead along the velocity: Bullet need not stretch them further
        // (its margin is one setting for the whole process, and this world is its only user).
        broadphase.m_prediction = 0;
        gDbvtMargin = 0;
        broadphase.m_sets[0].m_lkhd = 2;     // a moved box is reinserted from near its old place, not from the root
    }
    ~Impl() {
        for (auto& proxy : proxies) {
            if (proxy->in_bullet) leave_bullet(*proxy);
        }
    }

    World& world;
    btDefaultCollisionConfiguration config{small_pools()};
    btCollisionDispatcher dispatcher{&config};
    btNullPairCache no_pairs;
    btDbvtBroadphase broadphase{&no_pairs};
    btCollisionWorld bullet{&dispatcher, &broadphase, &config};

    CollisionLayers layers;
    std::vector<std::unique_ptr<ColliderProxy>> proxies;
    std::vector<Rigidbody*> bodies;  ///< in the order they were enabled
    detail::TriggerPairs pairs;
    detail::BoxGrid grid;
    // What the pair loop needs of each collider with a shape, read once per step into contiguous arrays, so
    // that testing a candidate pair does not reach into the two proxies (buffers of overlapping_pairs).
    struct Entrant {
        btVector3 centre;
        btScalar radius;  ///< of a sphere; negative for the other shapes
        bool trigger;
        Rigidbody* body;
        ColliderProxy* proxy;
        uint64_t order, id;
        Ref<Collider> ref;
        uint64_t held_by = 0;  ///< the registration of the large box holding its pair, if held this step
        bool holder = false;   ///< a large unturned box, which may hold the pairs of colliders deep inside it
    };
    std::vector<detail::BoxGrid::Box> boxes;
    std::vector<Entrant> entrants;  ///< beside each box
    std::vector<detail::BoxGrid::Pair> candidates;
    std::vector<TriggerPair> step_overlaps;
    HeldPairs held;
    std::vector<uint32_t> holders;  ///< entrants that may hold pairs, this step
    struct NewHold {
        size_t pair;  ///< in step_overlaps
        uint32_t small, holder;
    };
    std::vector<NewHold> to_hold;           ///< pairs found deep inside a holder at this step
    std::vector<Ref<Component>> receiving;  ///< spare buffer of deliver_side
    uint64_t next_id = 1;
    uint64_t next_order = 1;
    uint64_t read_version = 0;
    bool shapes_read = false;   ///< no collider has come since the shapes were last read
    bool bullet_stale = false;  ///< some proxy's shape changed since Bullet last saw it

    // ---- membership ----------------------------------------------------------------------------------------
    void add(Collider& c) {
        assert(!c.physics_data && "collider added twice");
        if (c.physics_order == 0) c.physics_order = next_order++;
        auto proxy = std::make_unique<ColliderProxy>(c, next_id++);
        proxy->index = proxies.size();
        c.physics_data = proxy.get();
        proxies.push_back(std::move(proxy));
        shapes_read = false;
    }

    void remove(Collider& c) {
        ColliderProxy* proxy = ColliderProxy::of(c);
        if (!proxy) return;
        if (proxy->in_bullet) leave_bullet(*proxy);
        held.drop(*proxy);
        c.physics_data = nullptr;
        size_t index = proxy->index;
        if (index + 1 != proxies.size()) {
            proxies[index] = std::move(proxies.back());
            proxies[index]->index = index;
        }
        proxies.pop_back();
    }

    /// A body came or went on `object`: the colliders on it and below it look their body up again.
    void forget_bodies_below(const GameObject& object) {
        for (const auto& component : object.components()) {
            const Collider* collider = component_as<Collider>(component.get());
            if (ColliderProxy* proxy = collider ? ColliderProxy::of(*collider) : nullptr) proxy->forget_body();
        }
        for (const Transform* child : object.transform().children()) forget_bodies_below(child->object());
    }

    // ---- the scene into the proxies, and into Bullet for queries -----------------------------------------
    /// Reads every collider's world shape into its proxy.
    void read_shapes() {
        sync_all([](ColliderProxy&) {});
    }

    /// Reads every collider's world shape, then calls `then` with its proxy. The memory of the proxies ahead
    /// is asked for in three stages: the proxy, its collider, the collider's object.
    template <class Then>
    void sync_all(Then&& then) {
        constexpr size_t kAhead = 4;
        const size_t count = proxies.size();
        for (size_t i = 0; i < count; ++i) {
            if (i + 3 * kAhead < count) proxies[i + 3 * kAhead]->prefetch();
            if (i + 2 * kAhead < count) proxies[i + 2 * kAhead]->prefetch_collider();
            if (i + kAhead < count) proxies[i + kAhead]->prefetch_object();
            ColliderProxy& proxy = *proxies[i];
            apply(proxy, proxy.sync(world.reparent_version()));
            then(proxy);
        }
        mark_read();
    }

    void mark_read() {
        read_version = world.transform_version();
        shapes_read = true;
    }

    void apply(ColliderProxy& proxy, ColliderProxy::Sync result) {
        switch (result) {
            case ColliderProxy::Sync::unchanged:
                return;
            case ColliderProxy::Sync::changed:
                proxy.bullet_stale = bullet_stale = true;
                proxy.reported_invalid = false;
                return;
            case ColliderProxy::Sync::invalid:
                if (proxy.in_bullet) leave_bullet(proxy);
                report_invalid(proxy);
                return;
        }
    }

    /// Before a query: the shapes read again when a transform has changed or a collider has come since, and
    /// the changed ones handed to Bullet.
    void sync_for_queries() {
        if (!shapes_read || read_version != world.transform_version()) read_shapes();
        if (!bullet_stale) return;
        for (auto& proxy : proxies) {
            if (proxy->bullet_stale) hand_to_bullet(*proxy);
        }
        bullet_stale = false;
    }

    void hand_to_bullet(ColliderProxy& proxy) {
        proxy.bullet_stale = false;
        if (!proxy.has_shape()) return;
        proxy.placement();  // Bullet's queries read the collision object's placement themselves
        bool entering = !proxy.in_bullet;
        if (entering) enter_bullet(proxy);
        if (proxy.fit_broadphase_box(look_ahead(proxy)) || entering) {
            broadphase.setAabb(proxy.object().getBroadphaseHandle(), proxy.box_min(), proxy.box_max(),
                               &dispatcher);
        }
    }

    void enter_bullet(ColliderProxy& proxy) {
        bullet.addCollisionObject(&proxy.object());
        proxy.in_bullet = true;
    }

    void leave_bullet(ColliderProxy& proxy) {
        bullet.removeCollisionObject(&proxy.object());
        proxy.in_bullet = false;
    }

    /// How far the collider's body carries it over the next few fixed steps.
    Vec3 look_ahead(ColliderProxy& proxy) {
        Rigidbody* body = proxy.synced_body();
        if (!body) return {};
        return body->velocity() * (world.fixed_delta_time() * kLookAheadSteps);
    }

    void report_invalid(ColliderProxy& proxy) {
        if (proxy.reported_invalid) return;
        proxy.reported_invalid = true;
        world.log().error("The collider of object '" + proxy.collider().object().path() +
                          "' has a non-finite size or placement; it is left out of physics until it is finite.");
    }

    // ---- trigger pairs -------------------------------------------------------------------------------------
    /// The pairs overlapping under the trigger rules at this step, kept in `step_overlaps` (its buffer is reused).
    const std::vector<TriggerPair>& overlapping_pairs() {
        boxes.clear();
        entrants.clear();
        sync_all([this](ColliderProxy& proxy) {  // the shapes read, and the step's arrays filled, in one pass
            proxy.entry = HeldPairs::kNone;
            if (proxy.has_shape()) enter_step(proxy);
        });
        held.begin_step();
        grid.find_pairs(boxes, candidates);
        find_holders();
        check_holds();
        std::vector<TriggerPair>& out = step_overlaps;
        out.clear();
        for (auto [i, j] : candidates) {
            const Entrant& a = entrants[i];
            const Entrant& b = entrants[j];
            if (a.held_by == b.id || b.held_by == a.id) continue;  // checked by check_holds
            if (!pairable(a, b) || !overlap(a, b)) continue;
            out.push_back(pair_of(a, b));
            if (b.holder && !a.holder && lies_inside(i, j)) to_hold.push_back({out.size() - 1, i, j});
            if (a.holder && !b.holder && lies_inside(j, i)) to_hold.push_back({out.size() - 1, j, i});
        }
        return out;
    }

    // ---- held pairs (detail/held_pairs.h) -----------------------------------------------------------------
    void find_holders() {
        holders.clear();
        for (uint32_t i : grid.large()) {
            if (!HeldPairs::can_hold(entrants[i].proxy->placed_shape())) continue;
            entrants[i].holder = true;
            holders.push_back(i);
        }
    }

    bool lies_inside(uint32_t small, uint32_t holder) const {
        return HeldPairs::lies_inside(boxes[small], entrants[holder].proxy->placed_shape());
    }

    /// The held pairs that still qualify stay held this step; the others go back to the pair table.
    void check_holds() {
        constexpr size_t kAhead = 8;  // the small colliders' proxies are scattered: asked for ahead
        for (size_t k = 0; k < held.holds().size();) {
            if (k + kAhead < held.holds().size()) held.holds()[k + kAhead].small->prefetch_entry();
            const HeldPairs::Hold& hold = held.holds()[k];
            if (!still_held(hold)) {
                held.release(k, pairs);  // the last hold comes to k
                continue;
            }
            entrants[hold.small->entry].held_by = hold.holder_id;
            ++k;
        }
    }

    bool still_held(const HeldPairs::Hold& hold) const {
        uint32_t small = hold.small->entry;
        if (small == HeldPairs::kNone) return false;
        for (uint32_t holder : holders) {
            if (entrants[holder].id != hold.holder_id) continue;
            return pairable(entrants[small], entrants[holder]) &&
                   (boxes[small].pairs_with & boxes[holder].layer_bit) != 0 && lies_inside(small, holder);
        }
        return false;
    }

    /// After the pair table has taken this step's pairs: the new holds leave it.
    void hold_found_pairs() {
        for (const NewHold& h : to_hold) {
            held.hold(step_overlaps[h.pair], *entrants[h.small].proxy, entrants[h.holder].id, pairs);
        }
        to_hold.clear();
    }

    void enter_step(ColliderProxy& proxy) {
        proxy.entry = static_cast<uint32_t>(entrants.size());
        boxes.push_back(box_of(proxy));
        const ColliderShape& shape = proxy.placed_shape();
        bool sphere = shape.kind == ColliderShape::Kind::sphere;
        // The body is as found by this step's sync: nothing has run since.
        entrants.push_back({detail::to_bt(shape.position), sphere ? btScalar(shape.radius) : btScalar(-1),
                            proxy.is_trigger(), proxy.synced_body(), &proxy, proxy.order(), proxy.id(),
                            proxy.ref()});
    }

    static TriggerPair pair_of(const Entrant& a, const Entrant& b) {
        if (b.order < a.order) return pair_of(b, a);
        return {a.ref, b.ref, a.order, b.order, a.id, b.id};
    }

    // Spheres are tested from the array alone; the other shapes through their proxies.
    static bool overlap(const Entrant& a, const Entrant& b) {
        ColliderProxy& pa = *a.proxy;
        ColliderProxy& pb = *b.proxy;
        if (a.radius >= 0 && b.radius >= 0) {
            return detail::spheres_overlap(a.centre, a.radius, b.centre, b.radius);
        }
        if (a.radius >= 0) return detail::sphere_overlap(a.centre, a.radius, pb.shape(), pb.placement());
        if (b.radius >= 0) return detail::sphere_overlap(b.centre, b.radius, pa.shape(), pa.placement());
        return detail::convex_overlap(pa.shape(), pa.placement(), pb.shape(), pb.placement());
    }

    detail::BoxGrid::Box box_of(const ColliderProxy& proxy) const {
        const btVector3& lo = proxy.reach_min();
        const btVector3& hi = proxy.reach_max();
        Layer layer = proxy.layer();
        return {{lo.x(), lo.y(), lo.z()},
                {hi.x(), hi.y(), hi.z()},
                CollisionLayers::bit(layer),
                layers.mask(layer)};
    }

    // At least one trigger, at least one body, and not two colliders of the same body.
    static bool pairable(const Entrant& a, const Entrant& b) {
        if (!a.trigger && !b.trigger) return false;
        if (!a.body && !b.body) return false;
        return a.body != b.body;
    }

    /// One pair's event on its way to both sides. A callback may remove or disable either collider, so the pair
    /// is checked again before the next callback.
    struct Delivery {
        const TriggerPair& pair;
        bool enter;
        bool checked = false;  ///< still paired, and no callback since the check

        bool still_on() {
            if (!checked) checked = still_paired(pair);
            return checked;
        }
    };

    void deliver(const TriggerPair& pair, bool enter) {
        Delivery delivery{pair, enter};
        if (deliver_side(delivery, pair.first, pair.second)) deliver_side(delivery, pair.second, pair.first);
    }

    bool deliver_side(Delivery& delivery, const Ref<Collider>& self, const Ref<Collider>& other) {
        if (!delivery.still_on()) return false;
        for (const Ref<GameObject>& receiver : receivers_of(*ColliderProxy::of(*self))) {
            GameObject* object = receiver.get();
            if (!object) continue;
            // The object's listeners as they are now, since callbacks may add components; the buffer is reused
            // from one call to the next.
            std::vector<Ref<Component>> listeners = std::move(receiving);
            listeners.clear();
            for (const auto& component : object->components()) {
                if (component->type().hears_triggers) listeners.emplace_back(component.get());
            }
            bool on = notify_all(delivery, listeners, other);
            receiving = std::move(listeners);
            if (!on) return false;
        }
        return true;
    }

    // The objects told about a collider's events: its own and, if different, its body's.
    std::array<Ref<GameObject>, 2> receivers_of(ColliderProxy& proxy) {
        GameObject& own = proxy.collider().object();
        Rigidbody* body = proxy.body(world.reparent_version());
        if (body && &body->object() != &own) return {&own, &body->object()};
        return {&own, nullptr};
    }

    bool notify_all(Delivery& delivery, const std::vector<Ref<Component>>& listeners, const Ref<Collider>& other) {
        for (const Ref<Component>& listener : listeners) {
            Component* c = listener.get();
            if (!c || !c->is_active_and_enabled()) continue;
            if (!delivery.still_on()) return false;
            PhysicsWorld::notify(*c, *other, delivery.enter);
            delivery.checked = false;
        }
        return true;
    }

    // ---- queries -------------------------------------------------------------------------------------------
    bool accept(bool finite, const char* query) {
        if (!finite) world.log().error(std::string("Refused ") + query + " with a non-finite argument.");
        return finite;
    }

    /// Colliders overlapping or touching a placed shape, in collider order.
    std::vector<ColliderProxy*> overlapping(const btConvexShape& shape, const btTransform& placement,
                                            const QueryFilter& filter) {
        btVector3 min, max;
        shape.getAabb(placement, min, max);
        btVector3 pad(detail::kTouchTolerance, detail::kTouchTolerance, detail::kTouchTolerance);
        detail::BroadphaseBoxCollector candidates(filter);
        broadphase.aabbTest(min - pad, max + pad, candidates);
        std::vector<ColliderProxy*> out;
        for (ColliderProxy* proxy : candidates.found) {
            if (detail::convex_overlap(shape, placement, proxy->shape(), proxy->placement())) out.push_back(proxy);
        }
        std::sort(out.begin(), out.end(), [](auto* a, auto* b) { return a->order() < b->order(); });
        return out;
    }

    /// How far a cast from `origin` must go to leave every collider behind (0 with no colliders). Casts are cut
    /// there, so that an unlimited distance stays finite and precise.
    float reach(Vec3 origin) {
        if (bullet.getNumCollisionObjects() == 0) return 0;
        btVector3 min, max;
        broadphase.getBroadphaseAabb(min, max);
        Vec3 lo = detail::from_bt(min) - origin, hi = detail::from_bt(max) - origin;
        Vec3 far{std::max(std::fabs(lo.x), std::fabs(hi.x)), std::max(std::fabs(lo.y), std::fabs(hi.y)),
                 std::max(std::fabs(lo.z), std::fabs(hi.z))};
        return far.length() + 1;
    }
};

PhysicsWorld::PhysicsWorld(World& world) : impl_(std::make_unique<Impl>(world)) {}
PhysicsWorld::~PhysicsWorld() = default;

void PhysicsWorld::notify(Component& receiver, Collider& other, bool enter) {
    if (enter) receiver.on_trigger_enter(other);
    else receiver.on_trigger_exit(other);
}

std::vector<Collider*> PhysicsWorld::overlap_sphere(Vec3 center, float radius) {
    if (!impl_->accept(center.is_finite() && std::isfinite(radius), "overlap_sphere")) return {};
    if (radius < 0) return {};
    impl_->sync_for_queries();
    btSphereShape sphere(radius);
    std::vector<Collider*> out;
    for (ColliderProxy* proxy : impl_->overlapping(sphere, detail::to_bt(Quat::identity(), center),
                                                   QueryFilter{queries_hit_triggers, false})) {
        out.push_back(&proxy->collider());
    }
    return out;
}

std::optional<RaycastHit> PhysicsWorld::raycast(Vec3 origin, Vec3 direction, float max_distance) {
    if (!impl_->accept(origin.is_finite() && direction.is_finite() && !std::isnan(max_distance), "raycast")) {
        return std::nullopt;
    }
    Vec3 dir = direction.normalized();
    if (dir == Vec3{} || !(max_distance > 0)) return std::nullopt;
    impl_->sync_for_queries();
    float length = std::min(max_distance, impl_->reach(origin));
    if (!(length > 0)) return std::nullopt;

    // Bullet's ray test on the candidates nearest first, until the next box starts beyond the nearest hit.
    QueryFilter filter{queries_hit_triggers, true};
    btVector3 from = detail::to_bt(origin);
    btTransform from_placement(btQuaternion::getIdentity(), from);
    btTransform to_placement(btQuaternion::getIdentity(), detail::to_bt(origin + dir * length));
    detail::RayCandidates candidates(from, detail::to_bt(dir), length, filter);
    impl_->broadphase.rayTest(from, to_placement.getOrigin(), candidates);
    detail::NearestRayHit nearest(filter);
    for (const auto& candidate : candidates.sorted()) {
        if (nearest.hit.proxy && candidate.entry > nearest.hit.fraction * length) break;
        btCollisionWorld::rayTestSingle(from_placement, to_placement, candidate.object,
                                        candidate.object->getCollisionShape(), candidate.object->getWorldTransform(),
                                        nearest);
    }
    if (!nearest.hit.proxy) return std::nullopt;
    RaycastHit hit;
    hit.collider = &nearest.hit.proxy->collider();
    hit.distance = nearest.hit.fraction * length;
    hit.point = origin + dir * hit.distance;
    hit.normal = detail::from_bt(nearest.hit.normal).normalized();
    return hit;
}

std::vector<RaycastHit> PhysicsWorld::box_cast_all(Vec3 center, Vec3 half_extents, Quat orientation,
                                                   Vec3 direction, float max_distance) {
    if (!impl_->accept(center.is_finite() && half_extents.is_finite() && orientation.is_finite() &&
                           direction.is_finite() && !std::isnan(max_distance),
                       "box_cast_all")) {
        return {};
    }
    impl_->sync_for_queries();
    btBoxShape box(detail::to_bt(abs(half_extents)));
    box.setMargin(0);
    Quat rotation = orientation.normalized();
    btTransform start = detail::to_bt(rotation, center);
    QueryFilter filter{queries_hit_triggers, true};
    Vec3 dir = direction.normalized();

    // Bullet's sweep misses what the box overlaps where it starts: those come from the overlap test.
    std::vector<ColliderProxy*> at_start = impl_->overlapping(box, start, filter);
    std::vector<RaycastHit> hits;
    for (ColliderProxy* proxy : at_start) hits.push_back({&proxy->collider(), center, -dir, 0});

    float length = std::min(max_distance, impl_->reach(center));
    if (dir != Vec3{} && length > 0) {
        detail::AllSweepHits sweep(filter);
        impl_->bullet.convexSweepTest(&box, start, detail::to_bt(rotation, center + dir * length), sweep);
        for (const detail::ProxyHit& h : sweep.hits) {
            if (std::find(at_start.begin(), at_start.end(), h.proxy) != at_start.end()) continue;
            hits.push_back({&h.proxy->collider(), detail::from_bt(h.point), detail::from_bt(h.normal).normalized(),
                            h.fraction * length});
        }
    }
    std::sort(hits.begin(), hits.end(), earlier);
    return hits;
}

void PhysicsWorld::integrate(float dt) {
    // Bodies and their objects are scattered in memory: each is asked for a few bodies ahead of its turn.
    constexpr size_t kAhead = 4;
    const std::vector<Rigidbody*>& bodies = impl_->bodies;
    for (size_t i = 0; i < bodies.size(); ++i) {
        if (i + 2 * kAhead < bodies.size()) __builtin_prefetch(bodies[i + 2 * kAhead]);
        if (i + kAhead < bodies.size()) __builtin_prefetch(&bodies[i + kAhead]->transform());
        bodies[i]->integrate(dt);
    }
}

void PhysicsWorld::dispatch_triggers() {
    detail::TriggerPairs::Changes changes = impl_->pairs.update(impl_->overlapping_pairs());
    impl_->hold_found_pairs();
    for (const TriggerPair& pair : changes.ended) impl_->deliver(pair, false);
    for (const TriggerPair& pair : changes.began) impl_->deliver(pair, true);
}

void PhysicsWorld::add(Collider& c) { impl_->add(c); }
void PhysicsWorld::remove(Collider& c) { impl_->remove(c); }
void PhysicsWorld::add(Rigidbody& b) {
    impl_->bodies.push_back(&b);
    impl_->forget_bodies_below(b.object());
}

void PhysicsWorld::remove(Rigidbody& b) {
    std::erase(impl_->bodies, &b);
    impl_->forget_bodies_below(b.object());
}
CollisionLayers& PhysicsWorld::layers() {
    return impl_->layers;
}
const CollisionLayers& PhysicsWorld::layers() const {
    return impl_->layers;
}
size_t PhysicsWorld::collider_count() const { return impl_->proxies.size(); }
size_t PhysicsWorld::trigger_pair_count() const {
    return impl_->pairs.size() + impl_->held.size();
}

}  // namespace astral
