/*
 * Builds templates and scene objects from parsed YAML in two passes. The first makes objects,
 * their own properties and bare components, and keeps each component with its unread entries in
 * the pending list of its file. The second, set_fields, fills those components in once all objects
 * they may refer to exist, then clears the list. A caller therefore adds a whole batch before
 * calling set_fields, and reads the scene settings first because layer names are resolved during
 * the first pass.
 */
#include "engine/content/detail/object_builder.h"

#include <filesystem>

#include "engine/content/detail/physics_settings.h"
#include "engine/content/detail/value_reader.h"
#include "engine/core/world.h"
#include "engine/physics/physics_world.h"

namespace astral::content_detail {
namespace {

constexpr std::string_view kObjectKeys[] = {"name",     "tag",   "active",     "layer",   "position",
                                            "rotation", "scale", "components", "children"};
constexpr std::string_view kSceneKeys[] = {"physics", "objects"};

void read_layer(YamlReader& reader, const Located& value, GameObject& object) {
    // Names are looked up at once rather than in set_fields, so the layers must already be known.
    // A value that is not a scalar gets the same error as an unknown name.
    const CollisionLayers& layers = object.world().physics().layers();
    if (value.node.IsScalar()) {
        if (std::optional<Layer> layer = layers.find(value.node.Scalar())) {
            object.set_layer(*layer);
            return;
        }
    }
    reader.error(value.mark,
                 "layer: expected " + list_names(layers.names()) + ", found " + describe(value.node));
}

}  // namespace

// Starts the pending record of a file and gets its document. The record owns the reader because
// set_fields still needs it to report faults under the right file name. A file that does not parse
// leaves a record without components, for which set_fields has nothing to set.
ObjectBuilder::PendingFile* ObjectBuilder::open(const ContentFile& file,
                                                std::optional<YAML::Node>& document) {
    PendingFile& pending = pending_.emplace_back();
    pending.reader = std::make_unique<YamlReader>(file.path, report_.errors);
    // The address alone would not do, since another ContentFile may later stand at the same place,
    // so the text is compared too. The kept document is used once and then dropped.
    if (parsed_scene_ && parsed_scene_file_ == &file && parsed_scene_text_ == file.text) {
        document = std::move(parsed_scene_);  // parsed for the settings already, without a fault
        parsed_scene_.reset();
    } else {
        document = pending.reader->parse(file.text);
    }
    return document ? &pending : nullptr;
}

// Asks the world rather than template_files_, so templates that this builder did not load count as
// well; those have no file to name in the message.
bool ObjectBuilder::is_duplicate_template(const std::string& name, YamlReader& reader) {
    if (!world_.find_template(name)) return false;
    auto earlier = template_files_.find(name);
    std::string where =
        earlier == template_files_.end() ? "made before the content was loaded" : earlier->second;
    reader.error(YamlReader::file_start(), "duplicate template name '" + name + "' (also " + where + ")");
    return true;
}

void ObjectBuilder::add_template(const ContentFile& file) {
    std::optional<YAML::Node> document;
    PendingFile* pending = open(file, document);
    if (!pending) return;
    YamlReader& reader = *pending->reader;
    std::string name = std::filesystem::path(file.path).stem().string();
    std::vector<MapEntry> entries;
    if (!reader.entries({*document, YamlReader::file_start()}, "template '" + name + "'", entries)) return;
    if (is_duplicate_template(name, reader)) return;
    if (const MapEntry* named = find_entry(entries, "name")) {
        std::string written;
        // A wrong name is reported but does not stop the load: the template is still made under
        // the file's name, so references to it keep working.
        if (reader.read_string(named->value, "name", written) && written != name) {
            reader.error(named->value.mark, "name: a template is named after its file; expected '" + name +
                                                "', found '" + written + "'");
        }
    }
    // Registers the template before any fields are set, which lets templates refer to each other
    // in both directions.
    GameObject& root = world_.create_template(name);
    template_files_[name] = file.path;
    ++report_.templates;
    // Remembered for set_fields, which gives it to the ValueReader of this file. add_scene sets no
    // such root.
    pending->template_root = &root;
    read_object(*pending, entries, root);
}

// Reads the file ahead of add_scene and keeps the parsed document with a copy of its text, so that
// open need not parse it again.
void ObjectBuilder::read_scene_settings(const ContentFile& file) {
    // Faults of the file as a whole are add_scene's to report; only those of the settings are kept here.
    std::vector<ContentError> ignored;
    YamlReader parser(file.path, ignored);
    std::optional<YAML::Node> document = parser.parse(file.text);
    if (document) {
        parsed_scene_ = document;
        parsed_scene_file_ = &file;
        parsed_scene_text_ = file.text;
    }
    std::vector<MapEntry> entries;
    // A document that is not a map leaves the entries empty, and the settings are then read as if
    // none were written.
    if (document && document->IsMap())
        parser.entries({*document, YamlReader::file_start()}, "the scene", entries);
    // A second reader on the same file, this one writing to the real report, so faults in the
    // settings are kept while those of the parser above are discarded.
    YamlReader reader(file.path, report_.errors);
    read_physics_settings(reader, entries, world_.physics().layers());
}

void ObjectBuilder::add_scene(const ContentFile& file) {
    std::optional<YAML::Node> document;
    PendingFile* pending = open(file, document);
    if (!pending) return;
    YamlReader& reader = *pending->reader;
    std::vector<MapEntry> entries;
    if (!reader.entries({*document, YamlReader::file_start()}, "the scene", entries)) return;
    const MapEntry* objects = nullptr;
    for (const MapEntry& entry : entries) {
        // "physics" is accepted but passed over, because read_scene_settings deals with it.
        if (entry.key == "objects")
            objects = &entry;
        else if (entry.key != "physics")
            reader.unknown_key(entry, "the scene", kSceneKeys);
    }
    if (!objects) {
        reader.error(YamlReader::file_start(), "expected objects: a sequence of the scene's root objects");
        return;
    }
    std::vector<Located> roots;
    if (!reader.items(objects->value, "objects", roots)) return;
    for (const Located& root : roots) make_object(*pending, root, nullptr);
}

// An object without a readable name is not made, and its components and children are skipped with
// it, since nothing below it is visited.
GameObject* ObjectBuilder::make_object(PendingFile& file, const Located& value, GameObject* parent) {
    YamlReader& reader = *file.reader;
    std::vector<MapEntry> entries;
    if (!reader.entries(value, "an object", entries)) return nullptr;
    const MapEntry* named = find_entry(entries, "name");
    std::string name;
    if (!named) {
        reader.error(value.mark, "expected name: NAME for the object");
        return nullptr;
    }
    if (!reader.read_string(named->value, "name", name)) return nullptr;
    GameObject& object = world_.create_object(name, parent);
    // The children of templates are made here too; only scene objects go into the count.
    if (!object.is_template()) ++report_.objects;
    read_object(file, entries, object);
    return &object;
}

// Applies the keys in the order they are written. The name is skipped because the callers needed
// it to create the object. A value that cannot be read leaves that property as it was, and the
// remaining keys are still applied.
void ObjectBuilder::read_object(PendingFile& file, std::span<const MapEntry> entries, GameObject& object) {
    YamlReader& reader = *file.reader;
    for (const MapEntry& entry : entries) {
        const Located& value = entry.value;
        const std::string& key = entry.key;
        if (key == "name") continue;
        if (key == "tag") {
            std::string tag;
            if (reader.read_string(value, key, tag)) object.set_tag(tag);
        } else if (key == "active") {
            bool active = true;
            if (reader.read_bool(value, key, active)) object.set_active(active);
        } else if (key == "layer") {
            read_layer(reader, value, object);
        } else if (key == "position" || key == "rotation" || key == "scale") {
            Vec3 v;
            if (!reader.read_vec3(value, key, v)) continue;
            Transform& t = object.transform();
            if (key == "position")
                t.set_local_position(v);
            else if (key == "rotation")
                t.set_local_rotation(Quat::euler(v));
            else
                t.set_local_scale(v);
        } else if (key == "components") {
            add_components(file, value, object);
        } else if (key == "children") {
            add_children(file, value, object);
        } else {
            reader.unknown_key(entry, "an object", kObjectKeys);
        }
    }
}

void ObjectBuilder::add_components(PendingFile& file, const Located& value, GameObject& object) {
    YamlReader& reader = *file.reader;
    std::vector<Located> items;
    if (!reader.items(value, "components", items)) return;
    for (const Located& item : items) {
        std::vector<MapEntry> entries;
        if (!reader.entries(item, "a component", entries)) continue;
        const MapEntry* typed = find_entry(entries, "type");
        std::string type_name;
        if (!typed) {
            reader.error(item.mark, "expected type: TYPE for the component");
            continue;
        }
        if (!reader.read_string(typed->value, "type", type_name)) continue;
        const TypeInfo* type = world_.types().find(type_name);
        if (!type) {
            reader.error(typed->value.mark, "unknown component type '" + type_name + "'");
            continue;
        }
        // Tested before add_component, as a type without a create function cannot be instantiated.
        if (!type->create) {
            reader.error(typed->value.mark,
                         "component type '" + type_name + "' is abstract; name a concrete kind of it");
            continue;
        }
        Component* component = object.add_component(*type);
        // The entries move into the pending list with the component's pointer, so the object must
        // stay alive until set_fields has run.
        file.components.push_back({component, std::move(entries)});
    }
}

void ObjectBuilder::add_children(PendingFile& file, const Located& value, GameObject& parent) {
    std::vector<Located> items;
    if (!file.reader->items(value, "children", items)) return;
    // Recurses through make_object and read_object, so parents exist before their children and
    // siblings keep the order of the file.
    for (const Located& item : items) make_object(file, item, &parent);
}

void ObjectBuilder::set_fields() {
    for (PendingFile& file : pending_) {
        ValueReader values(*file.reader, world_, file.template_root);
        for (PendingComponent& pending : file.components) {
            values.read_component_fields(pending.component->type(), *pending.component, pending.entries);
        }
    }
    // Without this, the call for the scene would set the fields of the templates a second time.
    pending_.clear();
}

}  // namespace astral::content_detail
