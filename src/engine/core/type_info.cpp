/*
 * Finds declared fields and methods by name along the base chain, and copies field values between
 * components, redirecting references on the way.
 */
#include "engine/core/type_info.h"

#include "engine/core/component.h"

namespace astral {

const Field* TypeInfo::find_field(std::string_view field_name) const {
    // The search starts at the most derived type, so its field hides a base field of the same
    // name.
    for (const TypeInfo* t = this; t; t = t->base) {
        for (const Field& f : t->fields) {
            if (f.name == field_name) return &f;
        }
    }
    return nullptr;
}

const Method* TypeInfo::find_method(std::string_view method_name) const {
    for (const TypeInfo* t = this; t; t = t->base) {
        for (const Method& m : t->methods) {
            if (m.name == method_name) return &m;
        }
    }
    return nullptr;
}

void copy_fields(const TypeInfo& type, Component& dst, const Component& src, const RefRemap* remap) {
    // Must be the address of the Component, because the locate function from make_field casts the
    // void* back to Component* first.
    void* d = static_cast<void*>(&dst);
    const void* s = static_cast<const void*>(&src);
    type.for_each_field([&](const Field& f) { f.type()->copy(f.at(d), f.at(s), remap); });
}

namespace detail {

void copy_ref(void* dst, const void* src, const RefRemap* remap) {
    auto& d = *static_cast<RefBase*>(dst);
    const auto& s = *static_cast<const RefBase*>(src);
    Handle h = s.handle();
    if (remap) {
        // A handle without an entry refers to something outside the copied tree and is kept as it
        // is.
        auto it = remap->find(h);
        if (it != remap->end()) h = it->second;
    }
    d.assign(s.table(), h);
}

}  // namespace detail
}  // namespace astral
