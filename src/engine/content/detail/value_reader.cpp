/*
 * Stores parsed YAML values in fields through untyped pointers, with the field's type description
 * choosing how each value is read. A component's entries are matched to fields by name, then
 * `read` dispatches on the kind and is entered again for array elements and record fields.
 * References take a longer way: the map is parsed into a kind and a path, the path is walked to an
 * object, and a component reference then picks a matching component from that object. Failures go
 * to the reader as errors instead of stopping the load, so one pass can report several.
 */
#include "engine/content/detail/value_reader.h"

#include <algorithm>
#include <cassert>
#include <optional>

#include "engine/core/text_format.h"
#include "engine/core/world.h"
#include "engine/ui/ui_element.h"

namespace astral::content_detail {
namespace {

constexpr std::string_view kObjectReferenceKeys[] = {"template", "object", "self"};
// `type` is accepted beside a target but is not one itself: parse_reference handles it apart from
// the other keys.
constexpr std::string_view kComponentReferenceKeys[] = {"template", "object", "self", "component", "type"};
constexpr std::string_view kObjectReferenceForms =
    "a reference: {template: NAME}, {object: PATH}, {self: PATH} or ~";
constexpr std::string_view kComponentReferenceForms =
    "a reference: {template: NAME}, {object: PATH}, {self: PATH} or {component: PATH}, each with an optional "
    "type: TYPE, or ~";

std::string_view asset_key(AssetKind kind) {
    return kind == AssetKind::mesh ? "mesh" : "clip";
}
std::string_view asset_noun(AssetKind kind) {
    return kind == AssetKind::mesh ? "mesh" : "audio clip";
}

// Returns null for an unknown name, which read_record turns into an error about the content;
// record_field is for names fixed in the code.
const Field* find_record_field(const ValueType& type, std::string_view name) {
    for (const Field& field : type.record_fields()) {
        if (field.name == name) return &field;
    }
    return nullptr;
}

// A field the record type is known to have.
const Field& record_field(const ValueType& type, std::string_view name) {
    const Field* field = find_record_field(type, name);
    assert(field && "the record has no such field");
    return *field;
}

// Gathers the names to offer in an unknown key error.
std::vector<std::string_view> field_names(const TypeInfo& type) {
    std::vector<std::string_view> names;
    type.for_each_field([&](const Field& field) { names.push_back(field.name); });
    return names;
}

// Takes the first match in the object's component order, where a type derived from `type` also
// matches. A component of the right type that lacks the operation is passed over, so a later one
// can still be found. An empty operation asks for the type alone.
Component* first_component(const GameObject& object, const TypeInfo& type, std::string_view operation) {
    for (const auto& component : object.components()) {
        const TypeInfo& actual = component->type();
        if (!actual.is_a(type)) continue;
        if (!operation.empty() && !actual.find_method(operation)) continue;
        return component.get();
    }
    return nullptr;
}

// Filled by walk only when it fails. `missing` is a view into the path given to walk, so that text
// must outlive it.
struct PathStep {
    GameObject* reached = nullptr;  ///< the deepest object found
    std::string_view missing;       ///< the name it has no child of
};

/// Walks "A/B" down the children from `start`; on failure `failed` tells where it stopped.
GameObject* walk(GameObject* start, std::string_view path, PathStep& failed) {
    GameObject* at = start;
    size_t begin = 0;
    // The test is <= so that the empty name after a trailing slash is still visited. "A/B" has
    // size 3: begin goes 0, 2, 4 and the loop ends at B. "A/" has size 2: begin reaches 2, the
    // name is empty and the walk fails. An empty path fails the same way in the first round.
    while (begin <= path.size()) {
        size_t end = std::min(path.find('/', begin), path.size());
        std::string_view name = path.substr(begin, end - begin);
        Transform* child = name.empty() ? nullptr : at->transform().find(name);
        if (!child) {
            failed = {at, name};
            return nullptr;
        }
        at = &child->object();
        begin = end + 1;
    }
    return at;
}

// The pointer carries no type, so this is right only for fields of the two reference kinds, which
// hold a RefBase. The world's handle table is stored along with the handle.
void assign(void* target, const World& world, Handle handle) {
    static_cast<RefBase*>(target)->assign(&world.handles(), handle);
}

}  // namespace

// A reference as written, before anything is looked up. An empty `kind` means that no target key
// has been seen yet, which parse_reference uses to spot a second one.
struct ValueReader::Reference {
    std::string kind;  ///< template, object, self or component
    std::string path;
    YAML::Mark mark;  ///< of the path
    std::optional<std::string> type;
    YAML::Mark type_mark;
};

// Walks the entries, not the fields, so a field the content does not mention keeps the value it
// had. An unknown key is reported and the entries after it are still read.
void ValueReader::read_component_fields(const TypeInfo& type, Component& component,
                                        std::span<const MapEntry> entries) {
    void* owner = static_cast<void*>(&component);
    for (const MapEntry& entry : entries) {
        if (entry.key == "type") continue;
        const Field* field = type.find_field(entry.key);
        if (!field) {
            std::vector<std::string_view> known = field_names(type);
            reader_.unknown_key(entry, std::string(type.name), known);
            continue;
        }
        std::string what = std::string(type.name) + "." + entry.key;
        // `read` returns nothing, so the error count tells whether it succeeded. Without this test
        // a value that could not be read would leave old contents in the field, and the range
        // check could add a second, misleading error about them.
        const size_t errors_before = reader_.error_count();
        read(*field->type(), field->at(owner), entry.value, what);
        const ValueRange* range = world_.types().range(type, entry.key);
        if (range && reader_.error_count() == errors_before)
            check_range(*field->type(), field->at(owner), *range, entry.value, what);
    }
}

// Flattens the value to its numbers and holds each to the same range. For a Vec2 of (0.5, 3) and a
// range from 0 to 1, 0.5 passes and 3 is reported. The value is already in the field by then and
// stays there. Kinds without plain numbers, and arrays and records, are not checked.
void ValueReader::check_range(const ValueType& type, const void* value, const ValueRange& range,
                              const Located& at, const std::string& what) {
    std::vector<float> numbers;
    switch (type.kind) {
        case ValueKind::integer:
            numbers = {static_cast<float>(*static_cast<const int*>(value))};
            break;
        case ValueKind::real:
            numbers = {*static_cast<const float*>(value)};
            break;
        case ValueKind::vec2: {
            const Vec2& v = *static_cast<const Vec2*>(value);
            numbers = {v.x, v.y};
            break;
        }
        case ValueKind::vec3: {
            const Vec3& v = *static_cast<const Vec3*>(value);
            numbers = {v.x, v.y, v.z};
            break;
        }
        case ValueKind::limit: {
            const Limit& l = *static_cast<const Limit*>(value);
            numbers = {l.min, l.max};
            break;
        }
        default:
            return;
    }
    for (float n : numbers) {
        // Phrased as the accepted case so that NaN, for which both comparisons are false, ends up
        // in the error.
        if (n >= range.min && n <= range.max) continue;
        reader_.error(at.mark, what + " is " + format_float(n) + ", which no game can mean: it is " +
                                   std::string(range.what) + ", from " +
                                   format_float(static_cast<float>(range.min)) + " to " +
                                   format_float(static_cast<float>(range.max)));
        // One error per field is enough, even when several of its numbers are out of range.
        return;
    }
}

// `target` must point to storage of exactly the type that `type` describes, since each case casts
// it unchecked. `what` grows with the nesting, so a message can name a spot such as
// "Path.points[2].x".
void ValueReader::read(const ValueType& type, void* target, const Located& value, const std::string& what) {
    switch (type.kind) {
        case ValueKind::boolean:
            reader_.read_bool(value, what, *static_cast<bool*>(target));
            break;
        case ValueKind::integer:
            reader_.read_int(value, what, *static_cast<int*>(target));
            break;
        case ValueKind::real:
            reader_.read_float(value, what, *static_cast<float*>(target));
            break;
        case ValueKind::string:
            reader_.read_string(value, what, *static_cast<std::string*>(target));
            break;
        case ValueKind::vec2:
            reader_.read_vec2(value, what, *static_cast<Vec2*>(target));
            break;
        case ValueKind::vec3:
            reader_.read_vec3(value, what, *static_cast<Vec3*>(target));
            break;
        case ValueKind::color:
            reader_.read_color(value, what, *static_cast<Color*>(target));
            break;
        case ValueKind::limit:
            reader_.read_limit(value, what, *static_cast<Limit*>(target));
            break;
        case ValueKind::enumeration:
            read_enum(type, target, value, what);
            break;
        case ValueKind::object_ref:
            read_object_ref(target, value, what);
            break;
        case ValueKind::component_ref:
            // The empty operation means that any component of the declared target type will do.
            read_component_ref(target, value, what, {&type.ref_target(), {}});
            break;
        case ValueKind::asset:
            read_asset(type, target, value, what);
            break;
        case ValueKind::array:
            read_array(type, target, value, what);
            break;
        case ValueKind::record:
            // A UI action is a record too, recognised by the address of its type description. It
            // needs its own reader because its two fields depend on each other, while read_record
            // takes fields in file order.
            if (&type == value_type_of<UiAction>())
                read_ui_action(type, target, value, what);
            else
                read_record(type, target, value, what);
            break;
    }
}

// The text must equal an enumerator's name exactly, including case. A list or map skips the search
// and gets the same error as an unknown name, and the field is left as it was.
void ValueReader::read_enum(const ValueType& type, void* target, const Located& value,
                            const std::string& what) {
    if (value.node.IsScalar()) {
        for (const EnumEntry& entry : type.enumerators) {
            if (entry.name == value.node.Scalar()) {
                type.set_enum(target, entry.value);
                return;
            }
        }
    }
    std::vector<std::string_view> names;
    for (const EnumEntry& entry : type.enumerators) names.push_back(entry.name);
    reader_.error(value.mark, what + ": expected " + list_names(names) + ", found " + describe(value.node));
}

void ValueReader::read_array(const ValueType& type, void* target, const Located& value,
                             const std::string& what) {
    std::vector<Located> items;
    if (!reader_.items(value, what, items)) return;
    const ValueType& element = *type.element();
    // The array takes the length of the list, so old elements beyond it are dropped. This waits
    // until the list has been read: a value that is no list leaves the array untouched. In [1, x,
    // 3] for integers, the size becomes 3, element 1 is reported and elements 0 and 2 are still
    // set.
    type.resize(target, items.size());
    for (size_t i = 0; i < items.size(); ++i) {
        read(element, type.at(target, i), items[i], what + "[" + std::to_string(i) + "]");
    }
}

// Fields that the map leaves out keep their values, as they do for components. No range is looked
// up for fields inside a record.
void ValueReader::read_record(const ValueType& type, void* target, const Located& value,
                              const std::string& what) {
    std::vector<MapEntry> entries;
    if (!reader_.entries(value, what, entries)) return;
    std::span<const Field> fields = type.record_fields();
    for (const MapEntry& entry : entries) {
        const Field* field = find_record_field(type, entry.key);
        if (!field) {
            std::vector<std::string_view> known;
            for (const Field& f : fields) known.push_back(f.name);
            reader_.unknown_key(entry, std::string(type.name), known);
            continue;
        }
        read(*field->type(), field->at(target), entry.value, what + "." + entry.key);
    }
}

// A UI action's target is the component that has its operation, so the operation is read first.
void ValueReader::read_ui_action(const ValueType& type, void* target, const Located& value,
                                 const std::string& what) {
    std::vector<MapEntry> entries;
    if (!reader_.entries(value, what, entries)) return;
    for (const MapEntry& entry : entries) {
        // Both known keys are left to the code below, which finds them by name so that their order
        // in the file does not matter.
        if (entry.key == "target" || entry.key == "operation") continue;
        constexpr std::string_view known[] = {"target", "operation"};
        reader_.unknown_key(entry, std::string(type.name), known);
    }
    // A reference into the action itself: reading the name stores it in the field, and the same
    // string then steers the search for the target.
    std::string& operation = *static_cast<std::string*>(record_field(type, "operation").at(target));
    const MapEntry* operation_entry = find_entry(entries, "operation");
    if (!operation_entry) {
        // Reading goes on after this error, so a bad target is reported in the same run. If the
        // operation is empty, the search below asks only for a component and adds no error about a
        // missing operation.
        reader_.error(value.mark, what + ": expected operation: NAME, the operation to call");
    } else if (reader_.read_string(operation_entry->value, what + ".operation", operation) &&
               operation.empty()) {
        reader_.error(operation_entry->value.mark, what + ".operation: expected the name of an operation");
    }
    const MapEntry* target_entry = find_entry(entries, "target");
    // Here ~ is an error, although a plain component reference accepts it as "none": an action
    // must have something to call. The error points at the target if it was written, otherwise at
    // the whole action.
    if (!target_entry || target_entry->value.node.IsNull()) {
        reader_.error(target_entry ? target_entry->value.mark : value.mark,
                      what + ": expected target: a reference to the component to call");
        return;
    }
    // The wanted type is the base Component, so the operation alone decides, unless the reference
    // narrows it with `type`.
    read_component_ref(record_field(type, "target").at(target), target_entry->value, what + ".target",
                       {&Component::static_type(), operation});
}

void ValueReader::read_asset(const ValueType& type, void* target, const Located& value,
                             const std::string& what) {
    std::string_view key = asset_key(type.asset_kind);
    if (value.node.IsNull()) {
        type.set_asset(target, nullptr);
        return;
    }
    std::vector<MapEntry> entries;
    // Anything but a map leaves `entries` empty and so falls into the error below, as do a map
    // with two keys and one with the other kind's key, such as {clip: NAME} for a mesh.
    if (value.node.IsMap()) reader_.entries(value, what, entries);
    if (entries.size() != 1 || entries.front().key != key) {
        reader_.error(value.mark, what + ": expected {" + std::string(key) + ": NAME} or ~, found " +
                                      describe(value.node));
        return;
    }
    std::string name;
    if (!reader_.read_string(entries.front().value, what, name)) return;
    // The name is looked up within the field's own asset kind. If it is not found, the field keeps
    // its earlier asset.
    const Asset* asset = world_.assets().find(type.asset_kind, name);
    if (!asset) {
        reader_.error(entries.front().value.mark,
                      what + ": unknown " + std::string(asset_noun(type.asset_kind)) + " '" + name + "'");
        return;
    }
    type.set_asset(target, asset);
}

// Only ~ clears the field; a reference that cannot be parsed or resolved leaves it as it was.
void ValueReader::read_object_ref(void* target, const Located& value, const std::string& what) {
    if (value.node.IsNull()) {
        static_cast<RefBase*>(target)->reset();
        return;
    }
    Reference ref;
    if (!parse_reference(value, what, false, ref)) return;
    if (GameObject* object = resolve(ref, what)) assign(target, world_, object->handle());
}

// Works in the order parse, narrow the type, find the object, pick the component, and stops at the
// first failure with the field unchanged. `wanted` is a copy, so narrowing it does not reach the
// caller.
void ValueReader::read_component_ref(void* target, const Located& value, const std::string& what,
                                     ComponentWanted wanted) {
    if (value.node.IsNull()) {
        static_cast<RefBase*>(target)->reset();
        return;
    }
    Reference ref;
    if (!parse_reference(value, what, true, ref)) return;
    if (!explicit_type(ref, what, wanted)) return;
    GameObject* object = resolve(ref, what);
    if (!object) return;
    // Uses the narrowed type: with {object: Door, type: T}, components of Door that are not a T
    // are skipped even if the field would accept them.
    Component* component = first_component(*object, *wanted.type, wanted.operation);
    if (!component) {
        std::string owner = "'" + object->path() + "'";
        if (wanted.operation.empty()) {
            reader_.error(ref.mark, what + ": " + owner + " has no component of type " +
                                        std::string(wanted.type->name));
        } else {
            reader_.error(ref.mark, what + ": " + owner + " has no component with the operation '" +
                                        std::string(wanted.operation) + "'");
        }
        return;
    }
    assign(target, world_, component->handle());
}

// Narrows `wanted` to the reference's own `type:`, which must be a kind of the field's type and, for a UI
// action, have its operation.
bool ValueReader::explicit_type(const Reference& ref, const std::string& what, ComponentWanted& wanted) {
    if (!ref.type) return true;
    const TypeInfo* type = world_.types().find(*ref.type);
    if (!type) {
        reader_.error(ref.type_mark, what + ".type: unknown component type '" + *ref.type + "'");
        return false;
    }
    // The named type may be the field's type or derived from it, never a base of it, since the
    // field could not hold every component of a base type.
    if (!type->is_a(*wanted.type)) {
        reader_.error(ref.type_mark, what + ".type: expected a kind of " + std::string(wanted.type->name) +
                                         ", found " + *ref.type);
        return false;
    }
    if (!wanted.operation.empty() && !type->find_method(wanted.operation)) {
        reader_.error(ref.type_mark, what + ".type: " + *ref.type + " has no operation '" +
                                         std::string(wanted.operation) + "'");
        return false;
    }
    // Changed only once all checks have passed.
    wanted.type = type;
    return true;
}

// Checks the form alone and looks nothing up. `out` may be partly filled when the result is false,
// so callers must not use it then.
bool ValueReader::parse_reference(const Located& value, const std::string& what, bool takes_type,
                                  Reference& out) {
    std::string_view forms = takes_type ? kComponentReferenceForms : kObjectReferenceForms;
    if (!value.node.IsMap()) {
        reader_.error(value.mark,
                      what + ": expected " + std::string(forms) + ", found " + describe(value.node));
        return false;
    }
    std::vector<MapEntry> entries;
    reader_.entries(value, what, entries);
    std::span<const std::string_view> known = takes_type
                                                  ? std::span<const std::string_view>(kComponentReferenceKeys)
                                                  : std::span<const std::string_view>(kObjectReferenceKeys);
    // Remembers a failure without leaving the loop, so each bad key in the map is reported.
    bool ok = true;
    for (const MapEntry& entry : entries) {
        if (std::find(known.begin(), known.end(), entry.key) == known.end()) {
            reader_.unknown_key(entry, "a reference", known);
            ok = false;
        } else if (entry.key == "type") {
            std::string type;
            // The read stands before `ok` so that it runs, and can report, even after an earlier
            // failure; the other way round, && would skip it.
            ok = reader_.read_string(entry.value, what + ".type", type) && ok;
            out.type = type;
            out.type_mark = entry.value.mark;
        } else if (!out.kind.empty()) {
            reader_.error(entry.key_mark, what + ": a reference names one target; found both " + out.kind +
                                              " and " + entry.key);
            ok = false;
        } else {
            out.kind = entry.key;
            out.mark = entry.value.mark;
            ok = reader_.read_string(entry.value, what + "." + entry.key, out.path) && ok;
        }
    }
    // Catches {} and a map with only `type`. After an earlier error this is skipped, so that an
    // unknown key does not also cause a complaint about a missing target.
    if (ok && out.kind.empty()) {
        reader_.error(value.mark,
                      what + ": expected " + std::string(forms) + ", found " + describe(value.node));
        return false;
    }
    return ok;
}

// Each kind has its own starting point: the world's templates, the root of the template being
// read, or the scene's root objects. Both `object` and `component` take the last one, as they
// differ only in what the caller does with the object found.
GameObject* ValueReader::resolve(const Reference& ref, const std::string& what) {
    if (ref.kind == "template") {
        GameObject* found = world_.find_template(ref.path);
        if (!found) reader_.error(ref.mark, what + ": no template named '" + ref.path + "'");
        return found;
    }
    if (ref.kind == "self") {
        if (!template_root_) {
            reader_.error(ref.mark,
                          what + ": {self: PATH} refers inside a template; in the scene use {object: PATH}");
            return nullptr;
        }
        // "." is the template root itself. It is tested before the walk, which would look for a
        // child of that name.
        if (ref.path == ".") return template_root_;
        return resolve_path(template_root_, ref.path, ref, what);
    }
    // Only `object` and `component` get this far, and both name scene objects.
    if (template_root_) {
        reader_.error(ref.mark, what +
                                    ": a template cannot refer to scene objects; use {self: PATH} for an "
                                    "object of this template or {template: NAME}");
        return nullptr;
    }
    return resolve_scene_path(ref, what);
}

// `path` is the part to walk from `start`, while the message quotes the whole of ref.path as it
// was written.
GameObject* ValueReader::resolve_path(GameObject* start, std::string_view path, const Reference& ref,
                                      const std::string& what) {
    PathStep failed;
    if (GameObject* found = walk(start, path, failed)) return found;
    std::string where = template_root_ ? "in template '" + template_root_->name() + "'" : "in the scene";
    std::string message = what + ": no object '" + ref.path + "' " + where;
    // An empty name comes from a doubled, leading or trailing slash, or an empty path; saying "no
    // child ''" would not help the reader.
    if (failed.missing.empty())
        message += " (an empty name in the path)";
    else
        message += " ('" + failed.reached->path() + "' has no child '" + std::string(failed.missing) + "')";
    reader_.error(ref.mark, message);
    return nullptr;
}

GameObject* ValueReader::resolve_scene_path(const Reference& ref, const std::string& what) {
    std::string_view path = ref.path;
    size_t slash = path.find('/');
    std::string_view root_name = path.substr(0, slash);
    // "Ship/Gun/Muzzle" splits into the root "Ship" and the rest "Gun/Muzzle". "Ship/" has an
    // empty rest, which the walk rejects, so it is not the same as "Ship"; the tests below
    // therefore look at `slash`, not at whether `rest` is empty.
    std::string_view rest = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    GameObject* first = nullptr;
    for (GameObject* root : world_.roots()) {  // roots may share a name: the first with the whole path wins
        if (root->name() != root_name) continue;
        if (slash == std::string_view::npos) return root;
        // Kept for the error message only: a later root of the same name may still have the whole
        // path.
        if (!first) first = root;
        PathStep failed;
        if (GameObject* found = walk(root, rest, failed)) return found;
    }
    if (!first) {
        reader_.error(ref.mark, what + ": no object '" + ref.path + "' in the scene (no root object named '" +
                                    std::string(root_name) + "')");
        return nullptr;
    }
    // This walk has already failed in the loop. It is repeated to report where the path broke off
    // under the first root of that name.
    return resolve_path(first, rest, ref, what);
}

}  // namespace astral::content_detail
