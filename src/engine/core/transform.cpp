/*
 * Keeps an object's local placement and its place in the parent tree. World values are not cached:
 * they are worked out through the chain of parents on each read. The world-space setters convert
 * to local values and pass them to the local setters, which refuse non-finite input, store the
 * rest and notify the world. set_parent keeps both ends of the link, parent_ and children_, in
 * step.
 */
#include "engine/core/transform.h"

#include <algorithm>

#include "engine/core/world.h"

namespace astral {

bool Transform::refuse(const char* what) const {
    owner_.world().log().error(std::string("Refused a non-finite ") + what + " for object '" + owner_.path() + "'.");
    return false;
}

void Transform::set_local_position(Vec3 p) {
    if (!accept(p.is_finite(), "position")) return;
    local_position_ = p;
    owner_.world().notify_transform_changed();
}

void Transform::set_local_rotation(Quat q) {
    if (!accept(q.is_finite(), "rotation")) return;
    local_rotation_ = q.normalized();
    owner_.world().notify_transform_changed();
}

void Transform::set_local_scale(Vec3 s) {
    if (!accept(s.is_finite(), "scale")) return;
    local_scale_ = s;
    owner_.world().notify_transform_changed();
}

void Transform::set_position(Vec3 p) {
    if (!accept(p.is_finite(), "position")) return;
    set_local_position(parent_ ? parent_->inverse_transform_point(p) : p);
}

void Transform::set_rotation(Quat q) {
    if (!accept(q.is_finite(), "rotation")) return;
    set_local_rotation(parent_ ? parent_->rotation().inverse() * q : q);
}

Vec3 Transform::transform_point(Vec3 local) const {
    return position() + rotation() * scale(lossy_scale(), local);
}

Vec3 Transform::inverse_transform_point(Vec3 world) const {
    Vec3 local = rotation().inverse() * (world - position());
    Vec3 s = lossy_scale();
    // An axis scaled to zero has no inverse, so it maps to 0 instead of producing an infinity that
    // the setters would refuse.
    auto div = [](float a, float b) { return b != 0 ? a / b : 0.0f; };
    return {div(local.x, s.x), div(local.y, s.y), div(local.z, s.z)};
}

void Transform::set_parent(Transform* parent, bool keep_world) {
    if (parent == parent_) return;
    // is_descendant_of does not count the object itself, hence the separate test; a cycle would
    // make the walks up the parents endless.
    if (parent && (parent == this || parent->is_descendant_of(*this))) {
        owner_.world().log().error("Refused to parent object '" + owner_.path() + "' under its own descendant.");
        return;
    }
    // Read before the link changes, because position() and rotation() depend on the current
    // parent.
    Vec3 world_pos = position();
    Quat world_rot = rotation();
    if (parent_) {
        auto& siblings = parent_->children_;
        siblings.erase(std::find(siblings.begin(), siblings.end(), this));
    }
    parent_ = parent;
    if (parent_) parent_->children_.push_back(this);
    // Position and rotation are restored, but local_scale_ stays, so the world scale follows the
    // new parent.
    if (keep_world) {
        set_position(world_pos);
        set_rotation(world_rot);
    }
    owner_.world().notify_transform_changed();
    if (!owner_.under_construction_ && (!owner_.components_.empty() || !children_.empty())) {
        owner_.world().notify_reparented();
    }
    // A root counts as having an active parent, so only its own flag decides.
    owner_.world().refresh_active(owner_, parent_ ? parent_->object().active_in_hierarchy() : true);
}

void Transform::set_as_last_sibling() {
    if (!parent_) return;
    auto& siblings = parent_->children_;
    auto self = std::find(siblings.begin(), siblings.end(), this);
    // With siblings A, B, C, moving A gives B, C, A: the others keep their relative order.
    std::rotate(self, self + 1, siblings.end());
    owner_.world().notify_reparented();  // the draw order changed
}

Transform* Transform::find(std::string_view child_name) const {
    for (Transform* child : children_) {
        if (child->object().name() == child_name) return child;
    }
    return nullptr;
}

bool Transform::is_descendant_of(const Transform& other) const {
    for (const Transform* t = parent_; t; t = t->parent_) {
        if (t == &other) return true;
    }
    return false;
}

}  // namespace astral
