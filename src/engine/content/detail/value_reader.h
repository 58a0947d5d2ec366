#pragma once
// Reads field values through the field declarations (type_info.h): plain values, enumerations, arrays,
// records, assets and references. References are resolved against objects that already exist, so the loader
// calls this only after every object and component of the content has been created.

#include <span>
#include <string>
#include <string_view>

#include "engine/content/detail/yaml_reader.h"
#include "engine/core/type_info.h"

namespace astral {
class World;
class GameObject;
}  // namespace astral

namespace astral::content_detail {

class ValueReader {
public:
    /// `template_root`: the template whose fields are read ({self:} paths start there); null in the scene.
    ValueReader(YamlReader& reader, World& world, GameObject* template_root)
        : reader_(reader), world_(world), template_root_(template_root) {}

    /// Sets every field named in `entries` (the entry `type` excepted) on a component of `type`.
    void read_component_fields(const TypeInfo& type, Component& component, std::span<const MapEntry> entries);
    /// Reads one value of `type` into `target`; `what` names it in messages ("Ship.speed").
    void read(const ValueType& type, void* target, const Located& value, const std::string& what);

private:
    struct Reference;
    /// What a component reference must find: a component of `type` that has `operation` (when not empty).
    struct ComponentWanted {
        const TypeInfo* type;
        std::string_view operation;
    };

    /// A value outside the range the field declares is an error at `at`.
    void check_range(const ValueType& type, const void* value, const ValueRange& range, const Located& at,
                     const std::string& what);
    void read_enum(const ValueType& type, void* target, const Located& value, const std::string& what);
    void read_array(const ValueType& type, void* target, const Located& value, const std::string& what);
    void read_record(const ValueType& type, void* target, const Located& value, const std::string& what);
    void read_ui_action(const ValueType& type, void* target, const Located& value, const std::string& what);
    void read_asset(const ValueType& type, void* target, const Located& value, const std::string& what);
    void read_object_ref(void* target, const Located& value, const std::string& what);
    void read_component_ref(void* target, const Located& value, const std::string& what,
                            ComponentWanted wanted);

    bool parse_reference(const Located& value, const std::string& what, bool takes_type, Reference& out);
    GameObject* resolve(const Reference& ref, const std::string& what);
    GameObject* resolve_path(GameObject* start, std::string_view path, const Reference& ref,
                             const std::string& what);
    GameObject* resolve_scene_path(const Reference& ref, const std::string& what);
    bool explicit_type(const Reference& ref, const std::string& what, ComponentWanted& wanted);

    YamlReader& reader_;
    World& world_;
    GameObject* template_root_;
};

}  // namespace astral::content_detail
