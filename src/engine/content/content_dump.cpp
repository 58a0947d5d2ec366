/*
 * Writes game objects as YAML text. A Dumper turns an object into lines without outer indentation,
 * and each enclosing level prefixes the lines of the level below, so no depth is passed around.
 * Field values are walked through their run-time type descriptions: entry() asks for a one-line
 * form first and falls back to a block. References are written relative to the object the dump
 * began with, which is why a Dumper is bound to one root.
 */
#include "engine/content/content_dump.h"

#include <cmath>
#include <optional>
#include <vector>

#include "engine/core/number_text.h"
#include "engine/core/world.h"
#include "engine/physics/physics_world.h"

namespace astral {
namespace {

using Lines = std::vector<std::string>;

constexpr float kRotationStep = 1e-4f;  ///< degrees: finer differences are float noise of the quaternion

std::string number(float value) {
    // Negative zero compares equal to 0, so this assignment replaces it with the positive one.
    if (value == 0) value = 0;  // no "-0"
    return format_number(value);
}

// Rounding can reach a full turn, which is the same as none: 359.99998 becomes 360 and is written
// as 0. A tiny negative angle rounds to -0, and number() drops the sign.
std::string angle(float degrees) {
    float rounded = std::round(degrees / kRotationStep) * kRotationStep;
    if (rounded >= 360) rounded -= 360;
    return number(rounded);
}

// Words that YAML readers may take for a boolean or null. Case is ignored by lowering the text
// alone, so the entries of the list must stay lower case. An object named "No" has to be quoted to
// remain a string.
bool is_reserved_word(std::string_view text) {
    static constexpr std::string_view kReserved[] = {"true", "false", "null", "yes", "no",
                                                     "on",   "off",   "y",    "n"};
    for (std::string_view word : kReserved) {
        if (text.size() != word.size()) continue;
        bool same = true;
        for (size_t i = 0; i < text.size(); ++i)
            same = same && std::tolower(static_cast<unsigned char>(text[i])) == word[i];
        if (same) return true;
    }
    return false;
}

/// Plain when YAML reads it back as the same string, double-quoted otherwise.
std::string quoted(std::string_view text) {
    auto plain_char = [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == ' ' || c == '.' || c == '-' ||
               c == '/' || c == '(' || c == ')';
    };
    // The first character must be a letter or underscore, so "12" and "-3" are quoted and do not
    // read back as numbers. A trailing space needs quotes because YAML strips it from plain text.
    bool plain = !text.empty() &&
                 (std::isalpha(static_cast<unsigned char>(text.front())) || text.front() == '_') &&
                 text.back() != ' ' && !is_reserved_word(text);
    for (char c : text) plain = plain && plain_char(c);
    if (plain) return std::string(text);
    std::string out = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\t') {
            out += "\\t";
        } else if (static_cast<unsigned char>(c) < 0x20) {
            static constexpr char kHex[] = "0123456789ABCDEF";
            out += "\\x";
            out += kHex[(c >> 4) & 0xF];
            out += kHex[c & 0xF];
        } else {
            // Bytes from 0x80 up arrive here unescaped, which keeps UTF-8 text whole; the unsigned
            // cast above stops them from passing for control characters.
            out += c;
        }
    }
    return out + "\"";
}

std::string flow(std::initializer_list<float> values) {
    std::string out = "[";
    for (float v : values) out += (out.size() > 1 ? ", " : "") + number(v);
    return out + "]";
}

// Element kinds that keep an array on one line; arrays of other kinds get a line or block per
// element. A kind listed here must have a one-line form in inline_value(), because its array case
// dereferences the result unchecked.
bool flows_inline(ValueKind kind) {
    switch (kind) {
        case ValueKind::boolean:
        case ValueKind::integer:
        case ValueKind::real:
        case ValueKind::vec2:
        case ValueKind::vec3:
        case ValueKind::color:
        case ValueKind::limit:
        case ValueKind::enumeration:
            return true;
        default:
            return false;
    }
}

// `rest` has to be as wide as `first`, so that the later lines of a block line up under its first
// key: "  - " goes with four spaces.
void indent_into(Lines& out, const Lines& block, std::string_view first, std::string_view rest) {
    for (size_t i = 0; i < block.size(); ++i) out.push_back(std::string(i == 0 ? first : rest) + block[i]);
}

class Dumper {
public:
    explicit Dumper(const GameObject& root) : root_(root) {}

    Lines object(const GameObject& object) const;

private:
    void entry(Lines& out, std::string_view key, const ValueType& type, const void* value) const;
    /// The value on one line, or nullopt for a value written as a block (records, arrays of them).
    std::optional<std::string> inline_value(const ValueType& type, const void* value) const;
    Lines block_value(const ValueType& type, const void* value) const;
    std::string reference(const RefBase& ref, bool to_component) const;
    std::string place_of(const GameObject& target) const;

    const GameObject& root_;
};

// Position, rotation, scale and the active flag are the object's own values, not those combined
// with its parents, since children are nested inside their parent's block.
Lines Dumper::object(const GameObject& object) const {
    const Transform& t = object.transform();
    Vec3 p = t.local_position(), r = t.local_rotation().euler_angles(), s = t.local_scale();
    Lines out{"name: " + quoted(object.name()),
              "tag: " + quoted(object.tag()),
              std::string("active: ") + (object.active_self() ? "true" : "false"),
              "layer: " + quoted(object.world().physics().layers().name(object.layer())),
              "position: " + flow({p.x, p.y, p.z}),
              "rotation: [" + angle(r.x) + ", " + angle(r.y) + ", " + angle(r.z) + "]",
              "scale: " + flow({s.x, s.y, s.z})};
    if (!object.components().empty()) out.push_back("components:");
    for (const auto& component : object.components()) {
        const TypeInfo& type = component->type();
        // The type goes first and so lands on the line with the dash; the fields follow as keys of
        // the same list item.
        Lines fields{"type: " + std::string(type.name)};
        const void* owner = static_cast<const void*>(component.get());
        type.for_each_field(
            [&](const Field& field) { entry(fields, field.name, *field.type(), field.at(owner)); });
        indent_into(out, fields, "  - ", "    ");
    }
    // Children are dumped by this same Dumper, so references inside them are still relative to the
    // root of the whole dump and not to the child.
    if (!t.children().empty()) out.push_back("children:");
    for (const Transform* child : t.children())
        indent_into(out, this->object(child->object()), "  - ", "    ");
    return out;
}

// Gives "key: value" on one line where possible, otherwise "key:" followed by the block two spaces
// further in.
void Dumper::entry(Lines& out, std::string_view key, const ValueType& type, const void* value) const {
    if (std::optional<std::string> line = inline_value(type, value)) {
        out.push_back(std::string(key) + ": " + *line);
        return;
    }
    out.push_back(std::string(key) + ":");
    indent_into(out, block_value(type, value), "  ", "  ");
}

std::optional<std::string> Dumper::inline_value(const ValueType& type, const void* value) const {
    switch (type.kind) {
        case ValueKind::boolean:
            return *static_cast<const bool*>(value) ? "true" : "false";
        case ValueKind::integer:
            return std::to_string(*static_cast<const int*>(value));
        case ValueKind::real:
            return number(*static_cast<const float*>(value));
        case ValueKind::string:
            return quoted(*static_cast<const std::string*>(value));
        case ValueKind::vec2: {
            const auto& v = *static_cast<const Vec2*>(value);
            return flow({v.x, v.y});
        }
        case ValueKind::vec3: {
            const auto& v = *static_cast<const Vec3*>(value);
            return flow({v.x, v.y, v.z});
        }
        case ValueKind::color: {
            const auto& c = *static_cast<const Color*>(value);
            return flow({c.r, c.g, c.b, c.a});
        }
        case ValueKind::limit: {
            const auto& l = *static_cast<const Limit*>(value);
            return "{min: " + number(l.min) + ", max: " + number(l.max) + "}";
        }
        case ValueKind::enumeration: {
            int v = type.get_enum(value);
            // When two names share a value, the first one listed is written.
            for (const EnumEntry& e : type.enumerators) {
                if (e.value == v) return std::string(e.name);
            }
            return std::to_string(v);  // not a named value: the loader will say so
        }
        case ValueKind::object_ref:
            return reference(*static_cast<const RefBase*>(value), false);
        case ValueKind::component_ref:
            return reference(*static_cast<const RefBase*>(value), true);
        case ValueKind::asset: {
            const Asset* asset = type.get_asset(value);
            if (!asset) return "~";
            return std::string("{") + (type.asset_kind == AssetKind::mesh ? "mesh" : "clip") + ": " +
                   quoted(asset->name) + "}";
        }
        case ValueKind::array: {
            size_t count = type.size(value);
            const ValueType& element = *type.element();
            // An empty array stays inline as "[]" whatever its elements are, because a key with no
            // lines below it would read back as null. An empty record becomes "{}" for the same
            // reason.
            if (count > 0 && !flows_inline(element.kind)) return std::nullopt;
            std::string out = "[";
            // The const is cast away only to call type.at(); the elements are just read.
            void* items = const_cast<void*>(value);
            for (size_t i = 0; i < count; ++i)
                out += (i ? ", " : "") + *inline_value(element, type.at(items, i));
            return out + "]";
        }
        case ValueKind::record:
            if (type.record_fields().empty()) return "{}";
            return std::nullopt;
    }
    return std::nullopt;
}

// Takes only what inline_value() declined: records with fields, and filled arrays whose elements
// do not flow inline. Whatever is not a record is treated as an array here.
Lines Dumper::block_value(const ValueType& type, const void* value) const {
    Lines out;
    if (type.kind == ValueKind::record) {
        for (const Field& field : type.record_fields())
            entry(out, field.name, *field.type(), field.at(value));
        return out;
    }
    const ValueType& element = *type.element();
    void* items = const_cast<void*>(value);
    // An element that is a record starts on the dash line and continues two spaces in: fields a =
    // 1 and b = 2 give "- a: 1" and then "  b: 2".
    for (size_t i = 0; i < type.size(value); ++i) {
        const void* item = type.at(items, i);
        if (std::optional<std::string> line = inline_value(element, item))
            out.push_back("- " + *line);
        else
            indent_into(out, block_value(element, item), "- ", "  ");
    }
    return out;
}

// A reference without a table, or whose handle yields no target, is written as YAML's null.
// `to_component` must match what the table holds, because the void pointer carries no type to
// check against.
std::string Dumper::reference(const RefBase& ref, bool to_component) const {
    void* target = ref.table() ? ref.table()->get(ref.handle()) : nullptr;
    if (!target) return "~";
    // Holds for object references only; for a component it is replaced below by the component's
    // owner before anything reads it.
    const GameObject* object = static_cast<const GameObject*>(target);
    std::string type;
    if (to_component) {
        const Component* component = static_cast<const Component*>(target);
        object = &component->object();
        type = ", type: " + std::string(component->type().name);
    }
    return "{" + place_of(*object) + type + "}";
}

// Climbs from the target towards the root and puts each name in front: Barrel under Turret under
// the root gives "Turret/Barrel". The climb ends at the dump's root or, for a target outside it,
// at null above the topmost parent.
std::string Dumper::place_of(const GameObject& target) const {
    std::string relative;
    const GameObject* at = &target;
    for (; at && at != &root_;
         at = at->transform().parent() ? &at->transform().parent()->object() : nullptr) {
        relative = relative.empty() ? at->name() : at->name() + "/" + relative;
    }
    // The relative form is used only when a template is dumped; in a scene even a target below the
    // root gets its full path. The root itself is ".", which quoted() puts in quotes as it does
    // not start with a letter.
    if (at == &root_ && root_.is_template()) return "self: " + quoted(relative.empty() ? "." : relative);
    if (!target.is_template()) return "object: " + quoted(target.path());
    // An object inside another template: only its root can be named (path() starts with the template's name).
    return "template: " + quoted(target.path());
}

std::string join(const Lines& lines) {
    std::string out;
    for (const std::string& line : lines) out += line + "\n";
    return out;
}

}  // namespace

std::string dump_object(const GameObject& root) {
    return join(Dumper(root).object(root));
}

// Empty text stands for an unknown name, and callers rely on that to report it.
std::string dump_template(const World& world, std::string_view name) {
    const GameObject* root = world.find_template(name);
    return root ? dump_object(*root) : std::string();
}

// Each root gets a Dumper of its own. A scene without objects is written as an explicit empty
// list, since a bare "objects:" would read as null.
std::string dump_scene(const World& world) {
    std::vector<GameObject*> roots = world.roots();
    if (roots.empty()) return "objects: []\n";
    Lines out{"objects:"};
    for (const GameObject* root : roots) indent_into(out, Dumper(*root).object(*root), "  - ", "    ");
    return join(out);
}

}  // namespace astral
