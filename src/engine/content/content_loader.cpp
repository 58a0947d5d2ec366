/*
 * Reads a content folder into memory and, as a separate step, builds a world from it, so the
 * building half also runs on files made in memory. Disk access ends in a ContentFiles value, whose
 * read errors become the first entries of the report. From there meshes go straight to the world's
 * assets, while one ObjectBuilder carries its state from the scene settings through the templates
 * to the scene. Errors gather in the order the steps meet them and are sorted by place at the end.
 */
#include "engine/content/content_loader.h"

#include <algorithm>
#include <fstream>
#include <map>
#include <sstream>

#include "engine/content/detail/mesh_reader.h"
#include "engine/content/detail/object_builder.h"
#include "engine/core/world.h"

namespace astral {
namespace {

namespace fs = std::filesystem;

ContentError file_error(const fs::path& path, std::string message) {
    return {path.generic_string(), 1, 1, std::move(message)};
}

std::optional<ContentFile> read_file(const fs::path& path, std::vector<ContentError>& errors) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        errors.push_back(file_error(path, "cannot read the file"));
        return std::nullopt;
    }
    std::ostringstream text;
    text << in.rdbuf();
    return ContentFile{path.generic_string(), text.str()};
}

/// Every .yaml file below `folder` (none when it does not exist), sorted by path.
std::vector<ContentFile> read_folder(const fs::path& folder, std::vector<ContentError>& errors) {
    std::vector<fs::path> paths;
    std::error_code failure;
    if (!fs::is_directory(folder, failure)) return {};
    // An increment that fails turns the iterator into the end, so the loop stops there with the
    // reason in failure; files found before that are still read.
    for (fs::recursive_directory_iterator it(folder, failure), end; it != end; it.increment(failure)) {
        if (it->is_regular_file(failure) && it->path().extension() == ".yaml") paths.push_back(it->path());
    }
    if (failure) errors.push_back(file_error(folder, "cannot list the folder: " + failure.message()));
    std::sort(paths.begin(), paths.end());
    std::vector<ContentFile> files;
    for (const fs::path& path : paths) {
        if (auto file = read_file(path, errors)) files.push_back(std::move(*file));
    }
    return files;
}

void load_meshes(World& world, const std::vector<ContentFile>& files, ContentReport& report) {
    // Keyed by the file's stem alone, so a/rock.yaml and b/rock.yaml clash as "rock". The first in
    // the list takes the name, even when its own text then gives no mesh.
    std::map<std::string, std::string> defined_in;
    for (const ContentFile& file : files) {
        std::string name = fs::path(file.path).stem().string();
        auto [earlier, added] = defined_in.try_emplace(name, file.path);
        if (!added) {
            report.errors.push_back(
                {file.path, 1, 1, "duplicate mesh name '" + name + "' (also " + earlier->second + ")"});
            continue;
        }
        if (auto mesh = content_detail::read_mesh(file, report.errors)) {
            world.assets().add(std::move(mesh));
            ++report.meshes;
        }
    }
}

/// The scene's objects wake together, once every reference between them is set.
void build_scene(World& world, const ContentFile& scene, content_detail::ObjectBuilder& builder) {
    world.begin_construction();
    builder.add_scene(scene);
    builder.set_fields();
    world.end_construction();
}

void sort_by_place(std::vector<ContentError>& errors) {
    // Stable, so errors at the same place, such as several at 1:1 of one file, keep the order they
    // were found in.
    std::stable_sort(errors.begin(), errors.end(), [](const ContentError& a, const ContentError& b) {
        return std::tie(a.file, a.line, a.column) < std::tie(b.file, b.line, b.column);
    });
}

}  // namespace

ContentFiles read_content_files(const ContentOptions& options) {
    ContentFiles files;
    std::error_code failure;
    if (!fs::is_directory(options.content_dir, failure)) {
        files.errors.push_back(file_error(options.content_dir, "no content folder here"));
        return files;
    }
    files.meshes = read_folder(options.content_dir / "meshes", files.errors);
    files.templates = read_folder(options.content_dir / "templates", files.errors);
    fs::path scene = options.scene_file.empty() ? options.content_dir / "scene.yaml" : options.scene_file;
    files.scene = read_file(scene, files.errors);
    return files;
}

ContentReport load_content(World& world, const ContentFiles& files) {
    ContentReport report;
    report.errors = files.errors;
    load_meshes(world, files.meshes, report);
    content_detail::ObjectBuilder builder(world, report);
    // Comes before any object is made: the settings are read against the physics layers, and the
    // layer names in templates and scene are looked up there.
    if (files.scene) builder.read_scene_settings(*files.scene);
    for (const ContentFile& file : files.templates) builder.add_template(file);
    // Sets the fields of the templates and empties the builder's pending list, so the set_fields
    // in build_scene deals with the scene's components alone.
    builder.set_fields();
    if (files.scene) build_scene(world, *files.scene, builder);
    sort_by_place(report.errors);
    return report;
}

ContentReport load_scene_content(World& world, const ContentFile& scene) {
    ContentReport report;
    content_detail::ObjectBuilder builder(world, report);
    builder.read_scene_settings(scene);
    build_scene(world, scene, builder);
    sort_by_place(report.errors);
    return report;
}

ContentReport load_content(World& world, const ContentOptions& options) {
    return load_content(world, read_content_files(options));
}

}  // namespace astral
