#pragma once
// Loads the game's content into a world: meshes (content/meshes/**.yaml), templates
// (content/templates/**.yaml) and the scene (content/scene.yaml). The format is written down in
// docs/content-format.md.
//
// Templates are read in two passes: every template's objects and components are made first, then the fields
// are set, so a template may refer to any other whatever the order of the files. The scene is built the same
// way inside one construction (World::begin_construction), so its objects wake together once it is whole.
// Every fault is collected in the report with its file, line and column; loading goes on past a fault so that
// one run shows them all.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "engine/content/content_report.h"

namespace astral {

class World;

/// One content file: its path as shown in messages, and its text.
struct ContentFile {
    std::string path;
    std::string text;
};

/// The content to load, read from disk or made in memory (tests).
struct ContentFiles {
    std::vector<ContentFile> meshes;     ///< one mesh each, named after the file
    std::vector<ContentFile> templates;  ///< one template each, named after the file
    std::optional<ContentFile> scene;
    std::vector<ContentError> errors;  ///< files that could not be read
};

struct ContentOptions {
    std::filesystem::path content_dir = "content";
    std::filesystem::path scene_file;  ///< empty: content_dir/scene.yaml
};

/// Reads the files of a content folder, sorted by path; a missing folder or scene file is an error.
ContentFiles read_content_files(const ContentOptions& options);

/// Loads meshes into world.assets(), registers the templates and builds the scene. Audio clips must be in the
/// asset store and the component types in world.types() before this is called.
ContentReport load_content(World& world, const ContentFiles& files);
/// Reads and loads a content folder.
ContentReport load_content(World& world, const ContentOptions& options);
/// Builds only the scene of `scene`, over the templates and meshes already loaded: for a scene loaded again
/// (inside World::load_scene) or another scene file.
ContentReport load_scene_content(World& world, const ContentFile& scene);

}  // namespace astral
