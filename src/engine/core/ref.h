#pragma once
// Ref<T>: a weak reference to a scene object or a component. It reads empty once its target is removed, never
// dangles, and tells whether its target is only marked for destruction. Copies of templates remap the references
// that point inside the copied tree.

#include <cassert>
#include <cstddef>
#include <type_traits>

#include "engine/core/handle.h"

namespace astral {

class GameObject;
class Component;

/// The untyped part shared by every Ref<T>; the field system works on it.
class RefBase {
public:
    Handle handle() const { return handle_; }
    const HandleTable* table() const { return table_; }
    bool is_set() const { return !handle_.is_null(); }
    void reset() { *this = RefBase{}; }
    void assign(const HandleTable* table, Handle handle) {
        table_ = table;
        handle_ = handle;
    }

protected:
    void* raw() const { return table_ ? table_->get(handle_) : nullptr; }

    const HandleTable* table_ = nullptr;
    Handle handle_;
};

/// True when the object is marked for destruction (defined with GameObject).
bool is_marked_for_destroy(const GameObject& object);
const GameObject& object_of(const Component& component);

template <class T>
class Ref : public RefBase {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* target) {  // NOLINT: implicit on purpose, like a pointer
        if (target) assign(&target->world().handles(), target->handle());
    }
    Ref(T& target) : Ref(&target) {}
    template <class U, class = std::enable_if_t<std::is_base_of_v<T, U>>>
    Ref(const Ref<U>& other) {  // NOLINT: a Ref of a derived type converts like a pointer
        assign(other.table(), other.handle());
    }

    /// The target, or nullptr once it has been removed.
    T* get() const {
        void* p = raw();
        if (!p) return nullptr;
        if constexpr (std::is_same_v<T, GameObject>) {
            return static_cast<GameObject*>(p);
        } else {
            return static_cast<T*>(static_cast<Component*>(p));
        }
    }
    T* operator->() const {
        T* p = get();
        assert(p && "dereferencing an empty Ref");
        return p;
    }
    T& operator*() const { return *operator->(); }
    explicit operator bool() const { return get() != nullptr; }

    /// The target exists and is not marked for destruction.
    bool alive() const {
        T* p = get();
        if (!p) return false;
        if constexpr (std::is_same_v<T, GameObject>) {
            return !is_marked_for_destroy(*p);
        } else {
            return !is_marked_for_destroy(object_of(*p));
        }
    }

    bool operator==(const Ref& o) const { return get() == o.get(); }
    bool operator==(const T* p) const { return get() == p; }
};

}  // namespace astral
