/*
 * Loads small faulty contents into fresh worlds and compares the reported errors exactly, by path,
 * line, column and text. One table holds a fault per row: load_with puts the row's file beside a
 * valid mesh and a valid template, so that the row's fault is the one error expected. Two further
 * tests load without it, one because it must set value ranges between preparing the world and
 * loading, the other because it needs several faulty files at once.
 */
#include <gtest/gtest.h>

#include "content_test_types.h"
#include "engine/content/content_loader.h"
#include "engine/core/world.h"

namespace astral {

// GoogleTest finds this by argument-dependent lookup when a check on a ContentError fails, so it
// has to stand in astral itself; inside the unnamed namespace below, that lookup would miss it.
void PrintTo(const ContentError& error, std::ostream* out) {
    *out << format_error(error);
}

namespace {

// Valid on their own. Rows build on the names hull and bullet: they refer to the template bullet,
// or add a second file of either name to provoke the duplicate error.
const ContentFile kHullMesh{"meshes/hull.yaml", "parts:\n  - shape: box\n"};
const ContentFile kBulletTemplate{"templates/bullet.yaml", "components:\n  - type: Gun\n"};

/// Loads the case's files beside a small valid content set into a fresh world.
ContentReport load_with(const ContentFile& file) {
    // A world per call, so that no template, mesh or layer name of one row can be seen by the
    // next.
    World world;
    world.log().set_stream(nullptr);
    prepare_content_world(world);
    ContentFiles files;
    files.meshes = {kHullMesh};
    files.templates = {kBulletTemplate};
    // The path picks the list, and a path outside the two folders is taken as the scene. A mesh or
    // template row therefore loads with no scene set.
    if (file.path.starts_with("meshes/"))
        files.meshes.push_back(file);
    else if (file.path.starts_with("templates/"))
        files.templates.push_back(file);
    else
        files.scene = file;
    return load_content(world, files);
}

// One faulty file and the single error it must give. The path decides where load_with files the
// text and is also the path expected in the error.
struct BadContent {
    const char* label;
    const char* path;
    const char* text;
    // Counted from 1. In "  - type: Gunn" the value comes after two blanks, the dash, a blank,
    // "type:" and a blank, so its column is 11.
    int line;
    int column;
    const char* message;
};

// Template cases use templates/probe.yaml; its components section is written out where a case needs it.
#define PROBE "templates/probe.yaml"
#define CRAFT "components:\n  - type: Craft\n"
#define SHIP_AND_BUTTON(action)                                                                         \
    "objects:\n  - name: Ship\n    components:\n      - type: Craft\n  - name: Play\n    components:\n" \
    "      - type: Button\n        on_click:\n          - " action "\n"

// Each row has one fault, as the test wants exactly one error. A wrong value is marked at the
// value, an unknown key or a key with no value at the key: "levl: 2" gives column 5, "level: high"
// column 12. In "tint: #FF0000" YAML reads the # after a blank as the start of a comment, so the
// value is empty and the error points at the key. For a path with a missing part, the message also
// tells how far the search came: 'Hud' has no child 'Score'.
const BadContent kBadContent[] = {
    {"malformed YAML", PROBE, "components: [\n  {type: Gun\n", 3, 1,
     "malformed YAML: end of map flow not found"},
    {"two documents in one file", PROBE, "tag: a\n---\ntag: b\n", 3, 1,
     "expected one YAML document in the file, found 2"},
    {"unknown component type", PROBE, "components:\n  - type: Gunn\n", 2, 11,
     "unknown component type 'Gunn'"},
    {"abstract component type", PROBE, "components:\n  - type: Armament\n", 2, 11,
     "component type 'Armament' is abstract; name a concrete kind of it"},
    {"component without a type", PROBE, "components:\n  - level: 2\n", 2, 5,
     "expected type: TYPE for the component"},
    {"unknown field", PROBE, "components:\n  - type: Gun\n    levl: 2\n", 3, 5,
     "unknown key 'levl' of Gun; expected enabled, cooldown, level or side"},
    {"integer expected", PROBE, "components:\n  - type: Gun\n    level: high\n", 3, 12,
     "Gun.level: expected an integer, found 'high'"},
    {"number in quotes", PROBE, "components:\n  - type: Gun\n    cooldown: \"0.5\"\n", 3, 15,
     "Gun.cooldown: expected a number, found \"0.5\""},
    {"enumeration name", PROBE, "components:\n  - type: Gun\n    side: neutral\n", 3, 11,
     "Gun.side: expected player or enemy, found 'neutral'"},
    {"boolean", PROBE, "active: yes\n", 1, 9, "active: expected true or false, found 'yes'"},
    {"vector size", PROBE, "position: [1, 2]\n", 1, 11,
     "position: expected [x, y, z], found a sequence of 2 items"},
    {"colour hidden by a comment", PROBE, CRAFT "    tint: #FF0000\n", 3, 5,
     "Craft.tint: expected a colour: [r, g, b], [r, g, b, a] or \"#RRGGBB\" in quotes, found nothing"},
    {"limit without max", PROBE, CRAFT "    speed: {min: 1}\n", 3, 12,
     "Craft.speed: expected {min: a, max: b} or [a, b], found a map"},
    {"empty string", PROBE, "tag:\n", 1, 1,
     "tag: expected a string (write \"\" for an empty one), found nothing"},
    {"layer", PROBE, "layer: Water\n", 1, 8, "layer: expected Default or IgnoreRaycast, found 'Water'"},
    {"unknown object key", PROBE, "colour: red\n", 1, 1,
     "unknown key 'colour' of an object; expected name, tag, active, layer, position, rotation, scale, "
     "components "
     "or children"},
    {"duplicate key", PROBE, "tag: a\ntag: b\n", 2, 1, "duplicate key 'tag'"},
    {"template named unlike its file", PROBE, "name: Probe\n", 1, 7,
     "name: a template is named after its file; expected 'probe', found 'Probe'"},
    {"duplicate template in a subfolder", "templates/enemies/bullet.yaml", "tag: Bullet\n", 1, 1,
     "duplicate template name 'bullet' (also templates/bullet.yaml)"},
    {"missing template", PROBE, CRAFT "    bullet: {template: Bulet}\n", 3, 24,
     "Craft.bullet: no template named 'Bulet'"},
    {"reference of the wrong form", PROBE, CRAFT "    engine: 3\n", 3, 13,
     "Craft.engine: expected a reference: {template: NAME}, {object: PATH}, {self: PATH} or ~, found '3'"},
    {"reference with two targets", PROBE, CRAFT "    engine: {self: ., template: bullet}\n", 3, 23,
     "Craft.engine: a reference names one target; found both self and template"},
    {"self path that does not exist", PROBE,
     CRAFT "    engine: {self: engine/nozzle}\nchildren:\n  - name: engine\n", 3, 20,
     "Craft.engine: no object 'engine/nozzle' in template 'probe' ('probe/engine' has no child 'nozzle')"},
    {"template refers to the scene", PROBE, CRAFT "    engine: {object: Hud}\n", 3, 22,
     "Craft.engine: a template cannot refer to scene objects; use {self: PATH} for an object of this "
     "template or "
     "{template: NAME}"},
    {"object without the component", PROBE, CRAFT "    gun: {self: .}\n", 3, 17,
     "Craft.gun: 'probe' has no component of type Gun"},
    {"explicit type of another kind", PROBE, CRAFT "    gun: {self: ., type: Craft}\n", 3, 26,
     "Craft.gun.type: expected a kind of Gun, found Craft"},
    {"unknown clip", PROBE, CRAFT "    Clip_Fire: {clip: pew}\n", 3, 23,
     "Craft.Clip_Fire: unknown audio clip 'pew'"},
    {"unknown mesh", PROBE, CRAFT "    hull: {mesh: hul}\n", 3, 18, "Craft.hull: unknown mesh 'hul'"},
    {"clip where a mesh belongs", PROBE, CRAFT "    hull: {clip: laser}\n", 3, 11,
     "Craft.hull: expected {mesh: NAME} or ~, found a map"},
    {"unknown record field", PROBE, CRAFT "    waves:\n      - {enemy: {template: bullet}, cnt: 2}\n", 4, 37,
     "unknown key 'cnt' of SpawnSet; expected enemy, count or delay"},
    {"array expected", PROBE, CRAFT "    weights: 3\n", 3, 14,
     "Craft.weights: expected a sequence, found '3'"},
    {"array element", PROBE, CRAFT "    weights: [1, x]\n", 3, 18,
     "Craft.weights[1]: expected a number, found 'x'"},
    {"missing scene child", "scene.yaml",
     "objects:\n  - name: Hud\n  - name: Ship\n    components:\n      - type: Craft\n        engine: "
     "{object: Hud/Score}\n",
     6, 26, "Craft.engine: no object 'Hud/Score' in the scene ('Hud' has no child 'Score')"},
    {"missing scene root", "scene.yaml",
     "objects:\n  - name: Ship\n    components:\n      - type: Craft\n        engine: {object: Hudd}\n", 5,
     26, "Craft.engine: no object 'Hudd' in the scene (no root object named 'Hudd')"},
    {"self in the scene", "scene.yaml",
     "objects:\n  - name: Ship\n    components:\n      - type: Craft\n        engine: {self: .}\n", 5, 24,
     "Craft.engine: {self: PATH} refers inside a template; in the scene use {object: PATH}"},
    {"scene object without a name", "scene.yaml", "objects:\n  - tag: Player\n", 2, 5,
     "expected name: NAME for the object"},
    {"unknown layer in a layer pair", "scene.yaml",
     "physics:\n  layers: [Shots]\n  unpaired_layers: [[Shots, Shot]]\nobjects: []\n", 3, 29,
     "physics.unpaired_layers: expected Default, IgnoreRaycast or Shots, found 'Shot'"},
    {"layer pair of one layer", "scene.yaml", "physics:\n  unpaired_layers: [[Default]]\nobjects: []\n", 2,
     21, "physics.unpaired_layers: expected a pair of layers [A, B], found a sequence of 1 item"},
    {"layer named twice", "scene.yaml", "physics:\n  layers: [Shots, Shots]\nobjects: []\n", 2, 19,
     "physics.layers: the layer 'Shots' is named twice"},
    {"unknown physics setting", "scene.yaml", "physics:\n  gravity: 0\nobjects: []\n", 2, 3,
     "unknown key 'gravity' of physics; expected layers or unpaired_layers"},
    {"button operation nowhere on the target", "scene.yaml",
     SHIP_AND_BUTTON("{target: {object: Ship}, operation: fire}"), 9, 31,
     "Button.on_click[0].target: 'Ship' has no component with the operation 'fire'"},
    {"button operation not on the named type", "scene.yaml",
     SHIP_AND_BUTTON("{target: {object: Ship, type: Craft}, operation: fire}"), 9, 43,
     "Button.on_click[0].target.type: Craft has no operation 'fire'"},
    {"button action without an operation", "scene.yaml", SHIP_AND_BUTTON("{target: {object: Ship}}"), 9, 13,
     "Button.on_click[0]: expected operation: NAME, the operation to call"},
    {"unknown mesh shape", "meshes/probe.yaml", "parts:\n  - shape: cube\n", 2, 12,
     "parts[0].shape: expected box, wedge, pyramid, cylinder, cone, sphere, disc, polygon or triangles, "
     "found 'cube'"},
    {"key of another shape", "meshes/probe.yaml", "parts:\n  - shape: box\n    sides: 6\n", 3, 5,
     "unknown key 'sides' of a box part; expected shape, position, rotation, scale, color, mirror, "
     "double_sided or "
     "size"},
    {"too few sides", "meshes/probe.yaml", "parts:\n  - shape: cylinder\n    sides: 2\n", 3, 12,
     "parts[0].sides: expected an integer from 3 to 64, found '2'"},
    {"crossing polygon", "meshes/probe.yaml",
     "parts:\n  - shape: polygon\n    points: [[0, 0], [1, 1], [1, 0], [0, 1]]\n", 3, 13,
     "parts[0].points: expected a simple polygon: 3 or more [x, z] points that enclose an area, with no "
     "crossing "
     "edges"},
    {"triangle index out of range", "meshes/probe.yaml",
     "parts:\n  - shape: triangles\n    vertices: [[0, 0, 0], [1, 0, 0], [0, 0, 1]]\n    triangles: [[0, 1, "
     "3]]\n",
     4, 24, "parts[0].triangles[0][2]: expected an integer from 0 to 2, found '3'"},
    {"triangles without vertices", "meshes/probe.yaml", "parts:\n  - shape: triangles\n", 2, 5,
     "parts[0]: expected vertices: [[x, y, z], ...] and triangles: [[a, b, c], ...]"},
    {"duplicate mesh in a subfolder", "meshes/rocks/hull.yaml", "parts: []\n", 1, 1,
     "duplicate mesh name 'hull' (also meshes/hull.yaml)"},
};

TEST(ContentErrorsTest, EachFaultNamesItsPlaceAndWhatWasExpected) {
    for (const BadContent& c : kBadContent) {
        SCOPED_TRACE(c.label);
        ContentReport report = load_with({c.path, c.text});
        // An ASSERT, because errors[0] below must exist. It also ends the test at the first row
        // with a wrong count, while a wrong message lets the later rows run.
        ASSERT_EQ(report.errors.size(), 1u)
            << (report.errors.empty() ? "no error" : format_error(report.errors.back()));
        EXPECT_EQ(report.errors[0], (ContentError{c.path, c.line, c.column, c.message}));
    }
}

// Here the YAML has the right type, but the number is outside the range set for the field. The
// message is made from the range: bounds 0 and 60 and the text "a time in seconds" give "it is a
// time in seconds, from 0 to 60".
TEST(ContentErrorsTest, ValuesNoGameCanMeanAreRefusedWithWhatIsAllowed) {
    struct Case {
        const char* label;
        const char* text;
        int line, column;
        const char* message;
    };
    // The range for cooldown is set on Armament, yet it holds for a Gun and the error says
    // Gun.cooldown. For {min: 1, max: 900} the error quotes the offending 900 but points at the
    // opening brace, column 12; the vector with 9000 is likewise marked at its bracket. The range
    // of BoxCollider.size is not set in this test.
    const Case cases[] = {
        {"a negative time, on a field of the base type", "components:\n  - type: Gun\n    cooldown: -0.5\n",
         3, 15, "Gun.cooldown is -0.5, which no game can mean: it is a time in seconds, from 0 to 60"},
        {"a limit beyond its range", CRAFT "    speed: {min: 1, max: 900}\n", 3, 12,
         "Craft.speed is 900, which no game can mean: it is a speed in units per second, from 0 to 100"},
        {"an engine size far beyond the play area",
         "components:\n  - type: BoxCollider\n    size: [1, 1, 9000]\n", 3, 11,
         "BoxCollider.size is 9000, which no game can mean: it is a size in world units, from 0 to 500"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        World world;
        world.log().set_stream(nullptr);
        prepare_content_world(world);
        // Ranges have to be in place before load_content, which checks the values as part of
        // loading.
        world.types().set_range("Armament", "cooldown", {0, 60, "a time in seconds"});
        world.types().set_range("Craft", "speed", {0, 100, "a speed in units per second"});
        ContentFiles files;
        files.meshes = {kHullMesh};
        files.templates = {kBulletTemplate, {PROBE, c.text}};
        ContentReport report = load_content(world, files);
        ASSERT_EQ(report.errors.size(), 1u);
        EXPECT_EQ(report.errors[0], (ContentError{PROBE, c.line, c.column, c.message}));
    }
}

// The files are handed over as b, a and scene, but the expected list is sorted by path and then by
// line. The first fault in a.yaml must not stop the reading, since a second one follows it.
TEST(ContentErrorsTest, EveryFaultIsReportedInFileOrder) {
    World world;
    prepare_content_world(world);
    ContentFiles files;
    // b.yaml refers to template a, which is faulty itself; no further error may follow from that.
    files.templates = {{"templates/b.yaml", CRAFT "    armed: 1\n    bullet: {template: a}\n"},
                       {"templates/a.yaml", "components:\n  - type: Nope\nlayer: Up\n"}};
    files.scene = {"scene.yaml", "objects:\n  - name: A\n    active: no\n"};
    ContentReport report = load_content(world, files);
    std::vector<std::string> lines;
    for (const ContentError& e : report.errors) lines.push_back(format_error(e));
    const std::vector<std::string> expected = {
        "scene.yaml:3:13: active: expected true or false, found 'no'",
        "templates/a.yaml:2:11: unknown component type 'Nope'",
        "templates/a.yaml:3:8: layer: expected Default or IgnoreRaycast, found 'Up'",
        "templates/b.yaml:3:12: Craft.armed: expected true or false, found '1'",
    };
    EXPECT_EQ(lines, expected);
    EXPECT_EQ(report.templates, 2)
        << "a template with faults is still registered, so references to it resolve";
    // The object with the bad "active" value is counted too.
    EXPECT_EQ(report.objects, 1);
}

}  // namespace
}  // namespace astral
