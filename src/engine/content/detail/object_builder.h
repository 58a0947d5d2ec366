#pragma once
// Builds object trees from template and scene files in two passes: add_template / add_scene make the objects
// and their components, set_fields then reads every component's fields, once all the objects they may refer
// to exist.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/content/content_loader.h"
#include "engine/content/detail/yaml_reader.h"

namespace astral {
class Component;
class GameObject;
}  // namespace astral

namespace astral::content_detail {

class ObjectBuilder {
public:
    ObjectBuilder(World& world, ContentReport& report) : world_(world), report_(report) {}

    /// Makes the template named after the file, with its children and components.
    void add_template(const ContentFile& file);
    /// Applies the scene's physics settings (its named layers, which templates may use): before the
    /// templates.
    void read_scene_settings(const ContentFile& file);
    /// Makes the scene's objects; call it inside World::begin_construction.
    void add_scene(const ContentFile& file);
    /// Sets the fields of every component made since the last call.
    void set_fields();

private:
    struct PendingComponent {
        Component* component;
        std::vector<MapEntry> entries;
    };
    struct PendingFile {
        std::unique_ptr<YamlReader> reader;
        GameObject* template_root = nullptr;
        std::vector<PendingComponent> components;
    };

    PendingFile* open(const ContentFile& file, std::optional<YAML::Node>& document);
    bool is_duplicate_template(const std::string& name, YamlReader& reader);
    GameObject* make_object(PendingFile& file, const Located& value, GameObject* parent);
    void read_object(PendingFile& file, std::span<const MapEntry> entries, GameObject& object);
    void add_components(PendingFile& file, const Located& value, GameObject& object);
    void add_children(PendingFile& file, const Located& value, GameObject& parent);

    World& world_;
    ContentReport& report_;
    std::vector<PendingFile> pending_;
    std::map<std::string, std::string> template_files_;  ///< template name -> the file that defined it
    /// The scene as read_scene_settings parsed it, for add_scene to build from instead of parsing it again.
    std::optional<YAML::Node> parsed_scene_;
    const ContentFile* parsed_scene_file_ = nullptr;
    std::string parsed_scene_text_;
};

}  // namespace astral::content_detail
