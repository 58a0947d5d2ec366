/*
 * Turns the YAML text of one mesh into geometry, part by part. read_mesh picks out the default
 * colour and the parts list, then hands each part to a single MeshReader whose builder adds to the
 * same mesh. A part goes through fixed stages: find its shape, read the keys that shape allows
 * into a PartValues and a PartPlacement, check that nothing needed is missing, and only then
 * build. Since nothing reaches the builder before the reading has succeeded, a faulty part adds no
 * half-read geometry and the next part starts afresh.
 */
#include "engine/content/detail/mesh_reader.h"

#include <filesystem>

#include "engine/content/detail/yaml_reader.h"
#include "engine/content/mesh_builder.h"

namespace astral::content_detail {
namespace {

constexpr int kMaxSides = 64;
constexpr int kMaxRings = 32;

constexpr std::string_view kMeshKeys[] = {"color", "parts"};
constexpr std::string_view kShapes[] = {"box",    "wedge", "pyramid", "cylinder", "cone",
                                        "sphere", "disc",  "polygon", "triangles"};
// Keys that every shape takes. All but "shape" are handled by read_placement, so a key added here
// needs a branch there too, or it would be read as a mirror axis.
constexpr std::string_view kPartKeys[] = {"shape", "position", "rotation",    "scale",
                                          "color", "mirror",   "double_sided"};
constexpr std::string_view kMirrorAxes[] = {"x", "y", "z"};

/// The keys that only some shapes take.
std::vector<std::string_view> shape_keys(std::string_view shape) {
    // Decides which keys read_keys accepts besides the common ones. The last return serves box,
    // wedge and pyramid; an unknown shape never gets here because read_shape has turned it down.
    if (shape == "cylinder") return {"size", "sides", "top"};
    if (shape == "cone" || shape == "disc") return {"size", "sides"};
    if (shape == "sphere") return {"size", "rings", "segments"};
    if (shape == "polygon") return {"points", "height"};
    if (shape == "triangles") return {"vertices", "triangles", "colors"};
    return {"size"};
}

/// The values a part may give, with their defaults.
struct PartValues {
    std::string shape;
    Vec3 size{1, 1, 1};
    // Holds the size of a disc, which is two numbers; the other sized shapes use the three of
    // size.
    Vec2 flat_size{1, 1};
    int sides = 8;
    float top = 1;
    int rings = 4;
    int segments = 8;
    float height = 0;
    std::vector<Vec2> points;
    // Place of the points list, kept because build finds out whether the polygon is valid long
    // after the list was read.
    YAML::Mark points_mark;
    std::vector<Vec3> vertices;
    std::vector<std::array<uint32_t, 3>> triangles;
    std::vector<Color> colors;
};

class MeshReader {
public:
    MeshReader(YamlReader& reader, Mesh& mesh) : reader_(reader), builder_(mesh) {}

    void read_part(const Located& value, Color default_color, const std::string& what);

private:
    bool read_shape(const Located& value, std::span<const MapEntry> entries, const std::string& what,
                    std::string& shape);
    bool read_keys(std::span<const MapEntry> entries, PartValues& part, PartPlacement& placement,
                   const std::string& what);
    /// Whether the part has what its shape needs.
    bool is_complete(const PartValues& part, const YAML::Mark& mark, const std::string& what);
    bool read_placement(const MapEntry& entry, PartPlacement& placement, const std::string& what);
    bool read_shape_value(const MapEntry& entry, PartValues& part, const std::string& what);
    bool read_triangles(const Located& value, size_t vertex_count, PartValues& part, const std::string& what);
    /// Adds the part; false (an error) when its shape cannot be built.
    bool build(const PartValues& part, const std::string& what);

    YamlReader& reader_;
    MeshBuilder builder_;
};

// Expects one of the common keys other than "shape". Whatever matches none of the branches is
// taken to be "mirror", which makes the order of the tests matter.
bool MeshReader::read_placement(const MapEntry& entry, PartPlacement& placement, const std::string& what) {
    const std::string key = what + "." + entry.key;
    if (entry.key == "position") return reader_.read_vec3(entry.value, key, placement.position);
    if (entry.key == "scale") return reader_.read_vec3(entry.value, key, placement.scale);
    if (entry.key == "color") return reader_.read_color(entry.value, key, placement.color);
    if (entry.key == "double_sided") return reader_.read_bool(entry.value, key, placement.double_sided);
    if (entry.key == "rotation") {
        Vec3 euler;
        if (!reader_.read_vec3(entry.value, key, euler)) return false;
        placement.rotation = Quat::euler(euler);
        return true;
    }
    // mirror
    for (size_t axis = 0; axis < std::size(kMirrorAxes); ++axis) {
        // Mirroring flips the sign of one axis: "y" fails the test for axis 0, matches at axis 1
        // and gives {1, -1, 1}. A list or a map matches no axis and ends in the error below.
        if (!entry.value.node.IsScalar() || entry.value.node.Scalar() != kMirrorAxes[axis]) continue;
        placement.mirror = {axis == 0 ? -1.0f : 1.0f, axis == 1 ? -1.0f : 1.0f, axis == 2 ? -1.0f : 1.0f};
        return true;
    }
    reader_.error(entry.value.mark,
                  key + ": expected " + list_names(kMirrorAxes) + ", found " + describe(entry.value.node));
    return false;
}

// Gets only keys that shape_keys allows for this shape, with "triangles" held back by read_keys.
// After the single-value keys are dealt with, the rest must be a list: points, vertices or colors.
bool MeshReader::read_shape_value(const MapEntry& entry, PartValues& part, const std::string& what) {
    const std::string key = what + "." + entry.key;
    const Located& value = entry.value;
    if (entry.key == "size" && part.shape == "disc") return reader_.read_vec2(value, key, part.flat_size);
    if (entry.key == "size") return reader_.read_vec3(value, key, part.size);
    if (entry.key == "sides") return reader_.read_int_in(value, key, 3, kMaxSides, part.sides);
    if (entry.key == "rings") return reader_.read_int_in(value, key, 2, kMaxRings, part.rings);
    if (entry.key == "segments") return reader_.read_int_in(value, key, 3, kMaxSides, part.segments);
    if (entry.key == "top" || entry.key == "height") {
        float& out = entry.key == "top" ? part.top : part.height;
        if (!reader_.read_float(value, key, out)) return false;
        // Written as a test for what is allowed, so a NaN would be refused along with negative
        // numbers. Zero passes: a top or a height of 0 is valid.
        if (out >= 0) return true;
        reader_.error(value.mark, key + ": expected a number of 0 or more, found " + describe(value.node));
        return false;
    }
    std::vector<Located> items;
    if (!reader_.items(value, key, items)) return false;
    bool ok = true;
    for (size_t i = 0; i < items.size(); ++i) {
        std::string item_what = key + "[" + std::to_string(i) + "]";
        if (entry.key == "points") {
            part.points_mark = value.mark;
            // The read stands before "&& ok" so that it runs even after an earlier failure, and
            // one pass reports each bad item. The slot is added before the read, so a bad item
            // still takes its place: three vertices with a bad second one still count as three
            // when the triangle indices are checked.
            ok = reader_.read_vec2(items[i], item_what, part.points.emplace_back()) && ok;
        } else if (entry.key == "vertices") {
            ok = reader_.read_vec3(items[i], item_what, part.vertices.emplace_back()) && ok;
        } else {
            ok = reader_.read_color(items[i], item_what, part.colors.emplace_back()) && ok;
        }
    }
    return ok;
}

bool MeshReader::read_triangles(const Located& value, size_t vertex_count, PartValues& part,
                                const std::string& what) {
    std::vector<Located> items;
    if (!reader_.items(value, what, items)) return false;
    // Without this check the upper bound for an index would come out as 0 - 1 = -1, and each
    // corner would get a confusing range error instead of one clear message.
    if (vertex_count == 0) {
        reader_.error(value.mark, what + ": expected vertices: [[x, y, z], ...] for the triangles to index");
        return false;
    }
    bool ok = true;
    for (size_t i = 0; i < items.size(); ++i) {
        std::string item_what = what + "[" + std::to_string(i) + "]";
        std::vector<Located> corners;
        // The length is tested first because the loop below takes corners[0] to corners[2] without
        // looking at the size.
        if (!items[i].node.IsSequence() || items[i].node.size() != 3) {
            reader_.error(items[i].mark, item_what + ": expected [a, b, c], three vertex indices, found " +
                                             describe(items[i].node));
            ok = false;
            continue;
        }
        reader_.items(items[i], item_what, corners);
        std::array<uint32_t, 3> triangle{};
        for (size_t c = 0; c < 3; ++c) {
            int index = 0;
            // Indices count from 0, so with 4 vertices the range is 0 to 3.
            if (reader_.read_int_in(corners[c], item_what + "[" + std::to_string(c) + "]", 0,
                                    static_cast<int>(vertex_count) - 1, index)) {
                triangle[c] = static_cast<uint32_t>(index);
            } else {
                ok = false;
            }
        }
        // A corner that failed leaves its index at 0 here. That does no harm to the mesh: ok is
        // false by then, so read_part drops the part before it is built.
        part.triangles.push_back(triangle);
    }
    return ok;
}

// A cone is built as a cylinder with a top of 0. The last branch is the polygon, the one shape
// whose builder call can refuse its input; a new shape needs its own branch before it, or it would
// be built as a polygon.
bool MeshReader::build(const PartValues& part, const std::string& what) {
    const std::string& shape = part.shape;
    if (shape == "box")
        builder_.box(part.size);
    else if (shape == "wedge")
        builder_.wedge(part.size);
    else if (shape == "pyramid")
        builder_.pyramid(part.size);
    else if (shape == "cylinder")
        builder_.cylinder(part.size, part.sides, part.top);
    else if (shape == "cone")
        builder_.cylinder(part.size, part.sides, 0);
    else if (shape == "sphere")
        builder_.sphere(part.size, part.rings, part.segments);
    else if (shape == "disc")
        builder_.disc(part.flat_size, part.sides);
    else if (shape == "triangles")
        builder_.triangles(part.vertices, part.triangles, part.colors);
    else if (!builder_.polygon(part.points, part.height)) {
        reader_.error(part.points_mark,
                      what +
                          ".points: expected a simple polygon: 3 or more [x, z] points that "
                          "enclose an area, with no crossing edges");
        return false;
    }
    return true;
}

// Runs before the other keys are read, wherever "shape" stands in the part, because the shape
// decides which of them are allowed.
bool MeshReader::read_shape(const Located& value, std::span<const MapEntry> entries, const std::string& what,
                            std::string& shape) {
    const MapEntry* entry = find_entry(entries, "shape");
    if (!entry) {
        reader_.error(value.mark, what + ": expected shape: " + list_names(kShapes));
        return false;
    }
    if (!reader_.read_string(entry->value, what + ".shape", shape)) return false;
    if (std::find(std::begin(kShapes), std::end(kShapes), shape) != std::end(kShapes)) return true;
    reader_.error(entry->value.mark, what + ".shape: expected " + list_names(kShapes) + ", found " +
                                         describe(entry->value.node));
    return false;
}

// Sorts each key to the reader that knows it and goes on after a fault, so one run reports all bad
// keys of a part. The result is false if any of them failed.
bool MeshReader::read_keys(std::span<const MapEntry> entries, PartValues& part, PartPlacement& placement,
                           const std::string& what) {
    std::vector<std::string_view> own = shape_keys(part.shape);
    bool ok = true;
    const MapEntry* triangles = nullptr;  // read last: its indices are checked against the vertices
    for (const MapEntry& entry : entries) {
        bool common = std::find(std::begin(kPartKeys), std::end(kPartKeys), entry.key) != std::end(kPartKeys);
        if (entry.key == "shape") continue;
        if (common) {
            ok = read_placement(entry, placement, what) && ok;
        } else if (std::find(own.begin(), own.end(), entry.key) == own.end()) {
            // The message lists the common keys together with those of this shape, so a cone given
            // "rings" is told about "size" and "sides".
            std::vector<std::string_view> known(std::begin(kPartKeys), std::end(kPartKeys));
            known.insert(known.end(), own.begin(), own.end());
            reader_.unknown_key(entry, "a " + part.shape + " part", known);
            ok = false;
        } else if (entry.key == "triangles") {
            triangles = &entry;
        } else {
            ok = read_shape_value(entry, part, what) && ok;
        }
    }
    // A part with triangles but no vertices gets here with a count of 0, which read_triangles
    // reports.
    if (triangles)
        ok = read_triangles(triangles->value, part.vertices.size(), part, what + ".triangles") && ok;
    return ok;
}

// Called only after read_keys succeeded, so an empty list here means that the key was absent or
// its list had no items, not that its items were faulty.
bool MeshReader::is_complete(const PartValues& part, const YAML::Mark& mark, const std::string& what) {
    // Only the empty case is caught here; one or two points, or crossing edges, are left for the
    // builder's polygon call to refuse.
    if (part.shape == "polygon" && part.points.empty()) {
        reader_.error(mark, what + ": expected points: [[x, z], ...], the polygon's corners");
        return false;
    }
    if (part.shape != "triangles") return true;
    if (part.triangles.empty()) {
        reader_.error(mark, what + ": expected vertices: [[x, y, z], ...] and triangles: [[a, b, c], ...]");
        return false;
    }
    // Colours are optional, so none at all is fine, but a partial list is not: 12 triangles with 6
    // colours is an error.
    if (!part.colors.empty() && part.colors.size() != part.triangles.size()) {
        reader_.error(mark, what + ".colors: expected one colour per triangle (" +
                                std::to_string(part.triangles.size()) + "), found " +
                                std::to_string(part.colors.size()));
        return false;
    }
    return true;
}

void MeshReader::read_part(const Located& value, Color default_color, const std::string& what) {
    std::vector<MapEntry> entries;
    PartValues part;
    // The order counts: read_shape searches the entries that the first call fills. Both report
    // their own faults, so the part can be dropped without another message.
    if (!reader_.entries(value, what, entries) || !read_shape(value, entries, what, part.shape)) return;
    PartPlacement placement;
    // Set before the keys are read, so a colour given by the part replaces the mesh's default.
    placement.color = default_color;
    bool ok = read_keys(entries, part, placement, what);
    if (!ok || !is_complete(part, value.mark, what)) return;
    Vec3 mirror = placement.mirror;  // a mirrored part comes twice: as written and mirrored
    placement.mirror = {1, 1, 1};
    builder_.set_placement(placement);
    // A failed first build ends the part here, which keeps the same error from being reported
    // again for the mirrored copy. A mirror of {1, 1, 1} means there is no second copy to make.
    if (!build(part, what) || mirror == placement.mirror) return;
    placement.mirror = mirror;
    builder_.set_placement(placement);
    build(part, what);
}

}  // namespace

// Null comes back when the text does not parse or its top level cannot be read as a map. A missing
// or unreadable parts list still gives a named mesh, only without geometry, and the caller adds
// and counts it like any other.
std::unique_ptr<Mesh> read_mesh(const ContentFile& file, std::vector<ContentError>& errors) {
    YamlReader reader(file.path, errors);
    std::optional<YAML::Node> document = reader.parse(file.text);
    if (!document) return nullptr;
    std::vector<MapEntry> entries;
    if (!reader.entries({*document, YamlReader::file_start()}, "the mesh", entries)) return nullptr;
    auto mesh = std::make_unique<Mesh>();
    mesh->name = std::filesystem::path(file.path).stem().string();
    Color default_color = Color::white();
    const MapEntry* parts = nullptr;
    // The parts are only noted here and read after the loop, so the mesh's colour applies to them
    // even when "color" is written below "parts".
    for (const MapEntry& entry : entries) {
        if (entry.key == "color")
            reader.read_color(entry.value, "color", default_color);
        else if (entry.key == "parts")
            parts = &entry;
        else
            reader.unknown_key(entry, "a mesh", kMeshKeys);
    }
    std::vector<Located> items;
    if (!parts) {
        reader.error(YamlReader::file_start(), "expected parts: a sequence of the mesh's parts");
        return mesh;
    }
    if (!reader.items(parts->value, "parts", items)) return mesh;
    MeshReader meshes(reader, *mesh);
    for (size_t i = 0; i < items.size(); ++i)
        meshes.read_part(items[i], default_color, "parts[" + std::to_string(i) + "]");
    return mesh;
}

}  // namespace astral::content_detail
