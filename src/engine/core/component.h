#pragma once
// The base of every component. The world calls the lifecycle callbacks in a fixed order:
//   awake()      once, when the object is first active (at instantiation for an active template copy);
//   on_enable()  / on_disable() when the component becomes (in)effective;
//   start()      the creation-time set-up: once, before the first fixed_update() or update(), while enabled;
//   fixed_update() every fixed step, update() and late_update() every frame;
//   on_trigger_enter/exit(other) after a fixed step's overlap test;
//   on_destroy() when the object is removed.
// Code right after World::instantiate runs after every awake() of the copy and before any start() of it.

#include <array>
#include <cstdint>
#include <vector>

#include "engine/core/handle.h"
#include "engine/core/routine.h"

namespace astral {

/// The frame's update phases; each has its own list of the components whose type takes part in it.
enum class UpdatePhase : uint8_t { fixed_update, update, late_update };
constexpr size_t kUpdatePhases = 3;

class GameObject;
class Transform;
class World;
class Collider;
struct TypeInfo;

class Component {
public:
    virtual ~Component();
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;

    static const TypeInfo& static_type();
    virtual const TypeInfo& type() const;

    GameObject& object() const { return *object_; }
    Transform& transform() const;
    World& world() const;
    Handle handle() const { return handle_; }

    bool enabled() const { return enabled_; }
    /// Enabling or disabling calls on_enable() / on_disable() when the object is active.
    void set_enabled(bool enabled);
    /// Enabled, and its object active in the hierarchy (defined in game_object.h).
    bool is_active_and_enabled() const;

    /// First component of type T on this component's object (defined in game_object.h).
    template <class T>
    T* get_component() const;

    /// Starts a routine owned by this component; it runs at once up to its first wait. Returns an empty handle
    /// when the routine finished before its first wait or the object is inactive (then nothing runs).
    RoutineHandle start_routine(Routine routine);
    /// Ends the routine; an empty or finished handle is ignored.
    void stop_routine(RoutineHandle handle);
    void stop_all_routines();

protected:
    Component() = default;

    virtual void awake() {}
    virtual void on_enable() {}
    virtual void on_disable() {}
    virtual void start() {}
    virtual void update() {}
    virtual void fixed_update() {}
    virtual void late_update() {}
    virtual void on_trigger_enter(Collider&) {}
    virtual void on_trigger_exit(Collider&) {}
    virtual void on_destroy() {}

private:
    friend class World;
    friend class GameObject;
    friend class RoutineScheduler;
    friend class PhysicsWorld;  // delivers on_trigger_enter / on_trigger_exit

    GameObject* object_ = nullptr;
    Handle handle_;
    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    bool start_queued_ = false;
    bool effective_ = false;  ///< on_enable delivered and on_disable not yet
    static constexpr size_t kNotUpdated = SIZE_MAX;
    /// Place in the world's update list of each phase (by UpdatePhase).
    std::array<size_t, kUpdatePhases> phase_index_ = {kNotUpdated, kNotUpdated, kNotUpdated};
    std::vector<uint32_t> routines_;  ///< scheduler slots of the routines this component owns
};

}  // namespace astral
