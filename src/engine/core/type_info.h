#pragma once
// One declaration of each component's fields and operations.
//
// A component class writes ASTRAL_COMPONENT(Type, Base) in its body and, in its source file,
//     ASTRAL_DEFINE_COMPONENT(Type,
//         ASTRAL_FIELD(speed),
//         ASTRAL_FIELD(target),
//         ASTRAL_METHOD(restart));
// The template copier, the content loader and the dump all read this one list: adding a field is one line.
// Value records (plain structs used as field values) declare ASTRAL_RECORD(Type) and ASTRAL_DEFINE_RECORD(...).
// The default of a field is its member initialiser.

#include <array>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include "engine/core/asset.h"
#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/ref.h"
#include "engine/math/quat.h"
#include "engine/math/vec.h"

namespace astral {

class Component;
class Collider;
struct TypeInfo;

enum class ValueKind {
    boolean,
    integer,
    real,
    string,
    vec2,
    vec3,
    color,
    limit,
    enumeration,
    object_ref,
    component_ref,
    asset,
    array,
    record
};

struct EnumEntry {
    std::string_view name;
    int value;
};

/// Maps handles of a copied tree to the handles of the copy.
using RefRemap = std::unordered_map<Handle, Handle, HandleHash>;

struct Field;

/// Describes how one C++ value type is read, written, copied and listed.
struct ValueType {
    ValueKind kind;
    std::string_view name;
    void (*copy)(void* dst, const void* src, const RefRemap* remap);
    // enumeration
    std::span<const EnumEntry> enumerators = {};
    int (*get_enum)(const void*) = nullptr;
    void (*set_enum)(void*, int) = nullptr;
    // component_ref: the referenced component type
    const TypeInfo& (*ref_target)() = nullptr;
    // asset
    AssetKind asset_kind = AssetKind::clip;
    const Asset* (*get_asset)(const void*) = nullptr;
    bool (*set_asset)(void*, const Asset*) = nullptr;
    // array
    const ValueType* (*element)() = nullptr;
    size_t (*size)(const void*) = nullptr;
    void (*resize)(void*, size_t) = nullptr;
    void* (*at)(void*, size_t) = nullptr;
    // record
    std::span<const Field> (*record_fields)() = nullptr;
};

struct Field {
    std::string_view name;
    const ValueType* (*type)();
    void* (*locate)(void* owner);  ///< owner: a Component* for component fields, the record itself for records

    void* at(void* owner) const { return locate(owner); }
    const void* at(const void* owner) const { return locate(const_cast<void*>(owner)); }
};

struct Method {
    std::string_view name;
    void (*invoke)(Component&);
};

/// A member of a component declaration: a field or an operation for the user interface.
struct Member {
    bool is_field = true;
    Field field{};
    Method method{};
};

struct TypeInfo {
    std::string_view name;
    const TypeInfo* base = nullptr;
    std::unique_ptr<Component> (*create)() = nullptr;  ///< null for abstract types
    std::vector<Field> fields;                          ///< this type's own fields
    std::vector<Method> methods;                        ///< this type's own operations
    /// The type (or a base) overrides on_trigger_enter or on_trigger_exit; the others need no trigger events.
    bool hears_triggers = false;
    /// The type (or a base) overrides update, fixed_update or late_update; the others are left out of the frame's
    /// update phases.
    bool has_updates = false;
    /// Which of the update phases (by UpdatePhase) the type (or a base) overrides; it is left out of the
    /// others.
    std::array<bool, kUpdatePhases> updates_in = {false, false, false};

    bool is_a(const TypeInfo& other) const {
        for (const TypeInfo* t = this; t; t = t->base) {
            if (t == &other) return true;
        }
        return false;
    }
    /// Calls fn(field) for every field, the base type's first.
    template <class Fn>
    void for_each_field(Fn&& fn) const {
        if (base) base->for_each_field(fn);
        for (const Field& f : fields) fn(f);
    }
    const Field* find_field(std::string_view field_name) const;
    const Method* find_method(std::string_view method_name) const;
};

/// Every component type the content may name, by name.
/// The values a numeric field can mean (every component of a vector or limit): the loader refuses others.
struct ValueRange {
    double min, max;
    std::string_view what;  ///< what the field is, for the message ("a radius in world units")
};

class TypeRegistry {
public:
    template <class T>
    void add() {
        add(T::static_type());
    }
    void add(const TypeInfo& type) { types_[std::string(type.name)] = &type; }
    const TypeInfo* find(std::string_view name) const {
        auto it = types_.find(std::string(name));
        return it == types_.end() ? nullptr : it->second;
    }
    template <class Fn>
    void for_each(Fn&& fn) const {
        for (const auto& [name, type] : types_) fn(*type);
    }
    /// Limits what the content may give the field `field` of `type` (and of the types derived from it).
    void set_range(std::string_view type, std::string_view field, ValueRange range) {
        ranges_[std::string(type) + "." + std::string(field)] = range;
    }
    /// The range of `field` as declared by `type` or one of its bases, or nullptr.
    const ValueRange* range(const TypeInfo& type, std::string_view field) const {
        for (const TypeInfo* t = &type; t; t = t->base) {
            auto it = ranges_.find(std::string(t->name) + "." + std::string(field));
            if (it != ranges_.end()) return &it->second;
        }
        return nullptr;
    }

private:
    std::unordered_map<std::string, const TypeInfo*> types_;
    std::unordered_map<std::string, ValueRange> ranges_;
};

/// Copies every declared field of `type` from src to dst, remapping references inside the copied tree.
void copy_fields(const TypeInfo& type, Component& dst, const Component& src, const RefRemap* remap);

// ---- value types of C++ types ----------------------------------------------------------------------------------

template <class E>
struct EnumTraits;  // specialise with `static constexpr std::array<EnumEntry, N> entries`

template <class T>
concept Record = requires { T::record_fields(); };

template <class T>
concept EnumWithTraits = std::is_enum_v<T> && requires { EnumTraits<T>::entries; };

template <class T>
struct IsVector : std::false_type {};
template <class T>
struct IsVector<std::vector<T>> : std::true_type {
    using element = T;
};

template <class T>
struct IsRef : std::false_type {};
template <class T>
struct IsRef<Ref<T>> : std::true_type {
    using target = T;
};

template <class T>
const ValueType* value_type_of();

namespace detail {

template <class T>
void copy_plain(void* dst, const void* src, const RefRemap*) {
    *static_cast<T*>(dst) = *static_cast<const T*>(src);
}

void copy_ref(void* dst, const void* src, const RefRemap* remap);

template <class T>
void copy_vector(void* dst, const void* src, const RefRemap* remap) {
    auto& d = *static_cast<std::vector<T>*>(dst);
    const auto& s = *static_cast<const std::vector<T>*>(src);
    d.resize(s.size());
    const ValueType* element = value_type_of<T>();
    for (size_t i = 0; i < s.size(); ++i) element->copy(&d[i], &s[i], remap);
}

template <class T>
void copy_record(void* dst, const void* src, const RefRemap* remap) {
    for (const Field& f : T::record_fields()) {
        f.type()->copy(f.at(dst), f.at(src), remap);
    }
}

template <class T>
constexpr std::string_view plain_name() {
    if constexpr (std::is_same_v<T, bool>) return "bool";
    else if constexpr (std::is_same_v<T, int>) return "int";
    else if constexpr (std::is_same_v<T, float>) return "float";
    else if constexpr (std::is_same_v<T, std::string>) return "string";
    else if constexpr (std::is_same_v<T, Vec2>) return "Vec2";
    else if constexpr (std::is_same_v<T, Vec3>) return "Vec3";
    else if constexpr (std::is_same_v<T, Color>) return "Color";
    else return "Limit";
}

template <class T>
constexpr ValueKind plain_kind() {
    if constexpr (std::is_same_v<T, bool>) return ValueKind::boolean;
    else if constexpr (std::is_same_v<T, int>) return ValueKind::integer;
    else if constexpr (std::is_same_v<T, float>) return ValueKind::real;
    else if constexpr (std::is_same_v<T, std::string>) return ValueKind::string;
    else if constexpr (std::is_same_v<T, Vec2>) return ValueKind::vec2;
    else if constexpr (std::is_same_v<T, Vec3>) return ValueKind::vec3;
    else if constexpr (std::is_same_v<T, Color>) return ValueKind::color;
    else return ValueKind::limit;
}

template <class T>
constexpr bool is_plain = std::is_same_v<T, bool> || std::is_same_v<T, int> || std::is_same_v<T, float> ||
                          std::is_same_v<T, std::string> || std::is_same_v<T, Vec2> || std::is_same_v<T, Vec3> ||
                          std::is_same_v<T, Color> || std::is_same_v<T, Limit>;

template <class T>
struct IsAssetPointer : std::false_type {};
template <class A>
    requires std::is_base_of_v<Asset, A>
struct IsAssetPointer<const A*> : std::true_type {
    using asset = A;
};

}  // namespace detail

template <class T>
const ValueType* value_type_of() {
    if constexpr (detail::is_plain<T>) {
        static const ValueType type{detail::plain_kind<T>(), detail::plain_name<T>(), &detail::copy_plain<T>};
        return &type;
    } else if constexpr (EnumWithTraits<T>) {
        static const ValueType type = [] {
            ValueType t{ValueKind::enumeration, EnumTraits<T>::name, &detail::copy_plain<T>};
            t.enumerators = EnumTraits<T>::entries;
            t.get_enum = [](const void* p) { return static_cast<int>(*static_cast<const T*>(p)); };
            t.set_enum = [](void* p, int v) { *static_cast<T*>(p) = static_cast<T>(v); };
            return t;
        }();
        return &type;
    } else if constexpr (IsRef<T>::value) {
        using Target = typename IsRef<T>::target;
        if constexpr (std::is_same_v<Target, GameObject>) {
            static const ValueType type{ValueKind::object_ref, "object", &detail::copy_ref};
            return &type;
        } else {
            static const ValueType type = [] {
                ValueType t{ValueKind::component_ref, "component", &detail::copy_ref};
                t.ref_target = &Target::static_type;
                return t;
            }();
            return &type;
        }
    } else if constexpr (detail::IsAssetPointer<T>::value) {
        using A = typename detail::IsAssetPointer<T>::asset;
        static const ValueType type = [] {
            ValueType t{ValueKind::asset, "asset", &detail::copy_plain<T>};
            t.asset_kind = A::asset_kind;
            t.get_asset = [](const void* p) -> const Asset* { return *static_cast<const T*>(p); };
            t.set_asset = [](void* p, const Asset* a) {
                if (a && a->kind() != A::asset_kind) return false;
                *static_cast<T*>(p) = static_cast<const A*>(a);
                return true;
            };
            return t;
        }();
        return &type;
    } else if constexpr (IsVector<T>::value) {
        using E = typename IsVector<T>::element;
        static const ValueType type = [] {
            ValueType t{ValueKind::array, "array", &detail::copy_vector<E>};
            t.element = &value_type_of<E>;
            t.size = [](const void* p) { return static_cast<const T*>(p)->size(); };
            t.resize = [](void* p, size_t n) { static_cast<T*>(p)->resize(n); };
            t.at = [](void* p, size_t i) -> void* { return &(*static_cast<T*>(p))[i]; };
            return t;
        }();
        return &type;
    } else if constexpr (Record<T>) {
        static const ValueType type = [] {
            ValueType t{ValueKind::record, T::record_name(), &detail::copy_record<T>};
            t.record_fields = &T::record_fields;
            return t;
        }();
        return &type;
    } else {
        static_assert(sizeof(T) == 0, "this type cannot be a declared field");
    }
}

template <class P>
struct MemberPointer;
template <class C, class M>
struct MemberPointer<M C::*> {
    using Class = C;
    using Member = M;
};

/// A field of class C at member pointer P.
template <auto P>
Field make_field(std::string_view name) {
    using C = typename MemberPointer<decltype(P)>::Class;
    using M = typename MemberPointer<decltype(P)>::Member;
    Field f{name, &value_type_of<M>, nullptr};
    if constexpr (std::is_base_of_v<Component, C>) {
        f.locate = [](void* owner) -> void* { return &(static_cast<C*>(static_cast<Component*>(owner))->*P); };
    } else {
        f.locate = [](void* owner) -> void* { return &(static_cast<C*>(owner)->*P); };
    }
    return f;
}

/// An operation `void C::op()` that buttons can call by name.
template <auto P>
Method make_method(std::string_view name) {
    using C = typename MemberPointer<decltype(P)>::Class;
    return Method{name, [](Component& c) { (static_cast<C&>(c).*P)(); }};
}

inline Member member(Field f) { return Member{true, f, {}}; }
inline Member member(Method m) { return Member{false, {}, m}; }

template <class T>
TypeInfo make_type_info(std::string_view name, std::initializer_list<Member> members) {
    TypeInfo info;
    info.name = name;
    if constexpr (!std::is_same_v<T, Component>) {
        static_assert(std::is_base_of_v<typename T::Super, T>,
                      "ASTRAL_COMPONENT names a class that is no base");
        info.base = &T::Super::static_type();
        info.hears_triggers = T::hears_triggers();
        info.has_updates = T::has_updates();
        info.updates_in = T::update_phases();
    }
    if constexpr (std::is_default_constructible_v<T>) {  // abstract or protected-constructor bases stay null
        info.create = []() -> std::unique_ptr<Component> { return std::make_unique<T>(); };
    }
    for (const Member& m : members) {
        if (m.is_field) info.fields.push_back(m.field);
        else info.methods.push_back(m.method);
    }
    return info;
}

/// The class that declares a frame callback or a trigger handler, read from the handler's address; an overload
/// with other parameters is passed over. Only used in the unevaluated checks of ASTRAL_COMPONENT: a component
/// that hides one of them behind an overload of its own must bring it back (`using Base::update;`), or the check
/// does not compile.
template <class C>
C* declaring_class(void (C::*)());
template <class C>
C* declaring_class(void (C::*)(Collider&));

}  // namespace astral

/// In a component's class body: declares its type information. Leaves the access at public.
#define ASTRAL_COMPONENT(Type, Base)                                                      \
public:                                                                                   \
    using Super = Base;                                                                   \
    static const ::astral::TypeInfo& static_type();                                       \
    const ::astral::TypeInfo& type() const override { return static_type(); }             \
    static constexpr bool hears_triggers() {                                              \
        using ::astral::declaring_class;                                                  \
        using Root = ::astral::Component*;                                               \
        return !std::is_same_v<decltype(declaring_class(&Type::on_trigger_enter)), Root> || \
               !std::is_same_v<decltype(declaring_class(&Type::on_trigger_exit)), Root>;    \
    }                                                                                     \
    static constexpr std::array<bool, ::astral::kUpdatePhases> update_phases() {          \
        using ::astral::declaring_class;                                                  \
        using Root = ::astral::Component*;                                               \
        return {!std::is_same_v<decltype(declaring_class(&Type::fixed_update)), Root>,   \
                !std::is_same_v<decltype(declaring_class(&Type::update)), Root>,         \
                !std::is_same_v<decltype(declaring_class(&Type::late_update)), Root>};   \
    }                                                                                     \
    static constexpr bool has_updates() {                                                 \
        std::array<bool, ::astral::kUpdatePhases> phases = update_phases();              \
        return phases[0] || phases[1] || phases[2];                                       \
    }

/// In the component's source file: its fields and operations, one line each.
#define ASTRAL_DEFINE_COMPONENT(Type, ...)                                                        \
    const ::astral::TypeInfo& Type::static_type() {                                               \
        using Self [[maybe_unused]] = Type;                                                       \
        static const ::astral::TypeInfo info = ::astral::make_type_info<Type>(#Type, {__VA_ARGS__}); \
        return info;                                                                              \
    }

#define ASTRAL_FIELD(name) ::astral::member(::astral::make_field<&Self::name>(#name))
#define ASTRAL_METHOD(name) ::astral::member(::astral::make_method<&Self::name>(#name))

/// In a value record's body: declares its field list.
#define ASTRAL_RECORD(Type)                                     \
    static std::string_view record_name() { return #Type; }     \
    static std::span<const ::astral::Field> record_fields();

/// In the record's source file: its fields.
#define ASTRAL_DEFINE_RECORD(Type, ...)                                                       \
    std::span<const ::astral::Field> Type::record_fields() {                                  \
        using Self [[maybe_unused]] = Type;                                                   \
        static const std::vector<::astral::Field> fields = [] {                               \
            std::vector<::astral::Field> out;                                                 \
            for (const ::astral::Member& m : std::initializer_list<::astral::Member>{__VA_ARGS__}) \
                if (m.is_field) out.push_back(m.field);                                       \
            return out;                                                                       \
        }();                                                                                  \
        return fields;                                                                        \
    }

/// Declares the names of an enumeration's values for content files (inside namespace astral).
#define ASTRAL_ENUM_NAMES(Enum, ...)                                               \
    template <>                                                                    \
    struct EnumTraits<Enum> {                                                      \
        static constexpr std::string_view name = #Enum;                            \
        static constexpr auto entries = std::to_array<::astral::EnumEntry>({__VA_ARGS__}); \
    }
