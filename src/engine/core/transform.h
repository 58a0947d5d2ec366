#pragma once
// Placement of a scene object: local position, rotation and scale relative to its parent.

#include <string_view>
#include <vector>

#include "engine/math/quat.h"
#include "engine/math/vec.h"

namespace astral {

class GameObject;

class Transform {
public:
    explicit Transform(GameObject& owner) : owner_(owner) {}
    Transform(const Transform&) = delete;
    Transform& operator=(const Transform&) = delete;

    GameObject& object() const { return owner_; }

    Vec3 local_position() const { return local_position_; }
    Quat local_rotation() const { return local_rotation_; }
    Vec3 local_scale() const { return local_scale_; }
    /// Setters refuse non-finite values with an error line naming the object; the old value stays.
    void set_local_position(Vec3 p);
    void set_local_rotation(Quat q);
    void set_local_scale(Vec3 s);

    /// World-space placement (a root's is its own, at once: most objects in play are roots).
    Vec3 position() const { return parent_ ? parent_->transform_point(local_position_) : local_position_; }
    Quat rotation() const { return parent_ ? parent_->rotation() * local_rotation_ : local_rotation_; }
    Vec3 lossy_scale() const { return parent_ ? scale(parent_->lossy_scale(), local_scale_) : local_scale_; }
    void set_position(Vec3 p);
    void set_rotation(Quat q);
    Vec3 euler_angles() const { return rotation().euler_angles(); }

    Vec3 forward() const { return rotation().forward(); }
    Vec3 up() const { return rotation().up(); }
    Vec3 right() const { return rotation().right(); }

    /// A local point of this transform in world space, and back.
    Vec3 transform_point(Vec3 local) const;
    Vec3 inverse_transform_point(Vec3 world) const;

    Transform* parent() const { return parent_; }
    /// Re-parents; with keep_world the world placement stays, otherwise the local values stay.
    /// A null parent makes the object a root.
    void set_parent(Transform* parent, bool keep_world = true);
    const std::vector<Transform*>& children() const { return children_; }
    /// Moves this object after its siblings: later siblings draw on top.
    void set_as_last_sibling();
    /// Direct child by name, active or not.
    Transform* find(std::string_view child_name) const;
    bool is_descendant_of(const Transform& other) const;

private:
    friend class World;
    bool accept(bool finite, const char* what) const { return finite || refuse(what); }
    /// Logs the refusal of a non-finite value; false.
    bool refuse(const char* what) const;

    GameObject& owner_;
    Vec3 local_position_{};
    Quat local_rotation_{};
    Vec3 local_scale_{1, 1, 1};
    Transform* parent_ = nullptr;
    std::vector<Transform*> children_;
};

}  // namespace astral
