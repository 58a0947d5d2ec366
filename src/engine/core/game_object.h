#pragma once
// A scene object: name, tag, layer, active flag, transform and components. Owned by its World.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/transform.h"
#include "engine/core/type_info.h"

namespace astral {

class World;

/// The class that declares `type()`, read from its address (unevaluated only).
template <class C>
C* type_declarer(const TypeInfo& (C::*)() const);

/// Whether T declares its own type information (ASTRAL_COMPONENT), rather than inheriting its base's.
template <class T>
constexpr bool declares_type = requires {
    T::static_type();
    requires std::is_same_v<decltype(type_declarer(&T::type)), T*>;
};

/// `component` as a T (or a type derived from T), else nullptr. Registered component types are told apart by
/// their type chain, which is much cheaper than the language's cast; other classes (interfaces, an
/// undeclared intermediate class) still take the language's cast.
template <class T>
T* component_as(Component* component) {
    if constexpr (declares_type<T>) {
        static const TypeInfo& wanted = T::static_type();
        return component->type().is_a(wanted) ? static_cast<T*>(component) : nullptr;
    } else {
        return dynamic_cast<T*>(component);
    }
}

enum class Layer : uint8_t { Default = 0, IgnoreRaycast = 2 };

class GameObject {
public:
    GameObject(World& world, std::string name, bool is_template);
    ~GameObject();
    GameObject(const GameObject&) = delete;
    GameObject& operator=(const GameObject&) = delete;

    World& world() const { return world_; }
    Handle handle() const { return handle_; }
    Transform& transform() { return transform_; }
    const Transform& transform() const { return transform_; }

    const std::string& name() const { return name_; }
    void set_name(std::string name);
    const std::string& tag() const { return tag_; }
    void set_tag(std::string tag);
    bool compare_tag(std::string_view tag) const { return tag_ == tag; }
    Layer layer() const { return layer_; }
    void set_layer(Layer layer) { layer_ = layer; }

    /// The object's own flag, and whether it and every ancestor are active.
    bool active_self() const { return active_self_; }
    bool active_in_hierarchy() const { return active_in_hierarchy_; }
    /// Deactivating calls on_disable, ends the routines of the subtree and takes its colliders out of physics.
    void set_active(bool active);

    /// Templates are never simulated; they are copied with World::instantiate.
    bool is_template() const { return is_template_; }
    /// Marked by World::destroy; still reachable until the end of the current step or frame.
    bool marked_for_destroy() const { return marked_for_destroy_; }
    /// Survives World::load_scene (roots only).
    bool keep_across_loads() const { return keep_across_loads_; }

    /// Adds a component; on an active scene object its awake() and on_enable() run at once.
    template <class T, class... Args>
    T& add_component(Args&&... args) {
        return static_cast<T&>(attach(std::make_unique<T>(std::forward<Args>(args)...)));
    }
    /// Adds a component made from its type information (null for an abstract type).
    Component* add_component(const TypeInfo& type);

    /// First component that is a T or derives from T.
    template <class T>
    T* get_component() const {
        for (const auto& c : components_) {
            if (auto* t = component_as<T>(c.get())) return t;
        }
        return nullptr;
    }
    template <class T>
    std::vector<T*> get_components() const {
        std::vector<T*> out;
        for (const auto& c : components_) {
            if (auto* t = component_as<T>(c.get())) out.push_back(t);
        }
        return out;
    }
    /// First T on this object or a descendant (depth first); inactive descendants only when asked.
    template <class T>
    T* get_component_in_children(bool include_inactive = false) const {
        if (!include_inactive && !active_in_hierarchy_ && !is_template_) return nullptr;
        if (T* t = get_component<T>()) return t;
        for (const Transform* child : transform_.children()) {
            const GameObject& o = child->object();
            if (!include_inactive && !o.active_self()) continue;
            if (T* t = o.get_component_in_children<T>(include_inactive)) return t;
        }
        return nullptr;
    }
    template <class T>
    std::vector<T*> get_components_in_children(bool include_inactive = false) const {
        std::vector<T*> out;
        collect_in_children<T>(out, include_inactive);
        return out;
    }
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

    /// Path from the root, "A/B/C".
    std::string path() const;

private:
    friend class World;
    friend class Transform;

    template <class T>
    void collect_in_children(std::vector<T*>& out, bool include_inactive) const {
        if (!include_inactive && !active_in_hierarchy_ && !is_template_) return;
        for (const auto& c : components_) {
            if (auto* t = component_as<T>(c.get())) out.push_back(t);
        }
        for (const Transform* child : transform_.children()) {
            child->object().collect_in_children<T>(out, include_inactive);
        }
    }
    Component& attach(std::unique_ptr<Component> component);

    World& world_;
    Handle handle_;
    uint64_t serial_ = 0;  ///< creation order; searches answer the earliest match
    size_t storage_index_ = 0;
    std::string name_;
    std::string tag_ = "Untagged";
    Layer layer_ = Layer::Default;
    bool active_self_ = true;
    bool active_in_hierarchy_ = true;
    bool is_template_;
    bool marked_for_destroy_ = false;
    bool keep_across_loads_ = false;
    bool under_construction_ = false;  ///< being built by a copy or a loader: no awake yet
    Transform transform_;
    std::vector<std::unique_ptr<Component>> components_;
};

template <class T>
T* Component::get_component() const {
    return object_->get_component<T>();
}

inline bool Component::is_active_and_enabled() const {
    return enabled_ && object_->active_in_hierarchy();
}

}  // namespace astral
