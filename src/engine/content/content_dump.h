#pragma once
// Writes objects back in the content format: every field of every component with its value, so that the
// text loads again to the same objects (the rotation is written to 1/10000 of a degree).

#include <string>
#include <string_view>

namespace astral {

class GameObject;
class World;

/// The object tree of `root` as one object of a content file. References into the tree of a template are
/// written {self: PATH}; references to other templates {template: NAME}; to scene objects {object: PATH}.
std::string dump_object(const GameObject& root);
/// The template `name` as a template file, or an empty string when there is no such template.
std::string dump_template(const World& world, std::string_view name);
/// Every root object of the scene as a scene file.
std::string dump_scene(const World& world);

}  // namespace astral
