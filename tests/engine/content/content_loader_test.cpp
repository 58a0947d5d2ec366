/*
 * Loads the fleet fixture from disk and follows it through loading, dumping, copying, rebuilding
 * the scene and the command functions. LoadedWorld prepares a world, loads the given files into it
 * and keeps the report beside it. expect_fleet holds the fixture's expected values in one place
 * and is run on a first load, on a load of dumped text and on a rebuilt scene, so a change to the
 * fixture files has to be made there too.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "content_test_types.h"
#include "engine/content/content_commands.h"
#include "engine/content/content_dump.h"
#include "engine/content/content_loader.h"
#include "engine/core/world.h"
#include "engine/physics/physics_world.h"
#include "engine/ui/widgets.h"

namespace astral {
namespace {

const std::string kFixtures = ASTRAL_SOURCE_DIR "/tests/engine/content/fixtures";
// Built from kFixtures, which must stay above it: both are set up at run time, in the order they
// are written.
const ContentOptions kFleet{kFixtures + "/fleet", {}};
const char* const kFleetTemplates[] = {"bolt", "ship", "wave"};

std::string errors_of(const ContentReport& report) {
    std::ostringstream out;
    print_errors(report, out);
    return out.str();
}

struct LoadedWorld {
    World world;
    ContentReport report;

    explicit LoadedWorld(const ContentFiles& files) {
        world.log().set_stream(nullptr);
        prepare_content_world(world);
        report = load_content(world, files);
    }
};

// Follows a path such as "mount/gun" down from the object, one find per name. Each name must
// exist, because the result of one step is used for the next.
GameObject& child(const GameObject& object, std::string_view path) {
    const Transform* t = &object.transform();
    // The last name has no slash behind it, so npos is cut to the path's size. For "mount/gun"
    // begin goes 0, 6, 10: the first pass takes 0 to 5, the second 6 to 9, and 10 is past size 9,
    // which ends the loop.
    for (size_t begin = 0; begin <= path.size();) {
        size_t end = std::min(path.find('/', begin), path.size());
        t = t->find(path.substr(begin, end - begin));
        EXPECT_NE(t, nullptr) << path;
        begin = end + 1;
    }
    return t->object();
}

/// The fleet fixture as written in its files.
void expect_fleet(const World& world) {
    // Needs the templates ship, bolt and wave and the scene to be loaded: the lookups here are
    // followed without a null check.
    const GameObject& ship = *world.find_template("ship");
    const GameObject& bolt = *world.find_template("bolt");
    EXPECT_EQ(ship.tag(), "Player");
    EXPECT_EQ(ship.layer(), Layer::IgnoreRaycast);
    EXPECT_EQ(ship.transform().local_position(), (Vec3{0, 0, -4}));
    EXPECT_LT(angle_between(ship.transform().local_rotation(), Quat::euler(0, 90, 0)), 1e-3f);
    EXPECT_EQ(ship.transform().local_scale(), (Vec3{2, 2, 2}));
    EXPECT_FALSE(child(ship, "engine").active_self());

    const Craft& craft = *ship.get_component<Craft>();
    const Gun& gun = *child(ship, "mount/gun").get_component<Gun>();
    EXPECT_EQ(craft.title, "Vanguard: Mk 2");
    EXPECT_TRUE(craft.armed);
    EXPECT_EQ(craft.bounds, (Vec2{3.5f, 6}));
    EXPECT_EQ(craft.offset, (Vec3{0, 0.25f, -1}));
    EXPECT_EQ(craft.tint, (Color{1, 128 / 255.0f, 0, 1}));
    EXPECT_EQ(craft.speed, (Limit{2, 7.5f}));
    // References inside a template lead to the template's own objects. gun and spare share one
    // target, and guns mixes the ship's own Gun with the one on the bolt template.
    EXPECT_EQ(craft.engine.get(), &child(ship, "engine"));
    EXPECT_EQ(craft.gun.get(), &gun);
    EXPECT_EQ(craft.spare.get(), &gun);
    EXPECT_EQ(craft.bullet.get(), &bolt);
    // Keeps the indexes below in range. A failing ASSERT leaves only this function; the calling
    // test goes on.
    ASSERT_EQ(craft.guns.size(), 2u);
    EXPECT_EQ(craft.guns[0].get(), &gun);
    EXPECT_EQ(craft.guns[1].get(), bolt.get_component<Gun>());
    EXPECT_EQ(craft.weights, (std::vector<float>{0.25f, 0.75f}));
    ASSERT_NE(craft.Clip_Fire, nullptr);
    EXPECT_EQ(craft.Clip_Fire->name, "laser");
    ASSERT_NE(craft.hull, nullptr);
    EXPECT_EQ(craft.hull->name, "hull");
    EXPECT_EQ(gun.level, 3);
    EXPECT_EQ(gun.side, Side::enemy);
    EXPECT_EQ(gun.cooldown, 0.125f);
    EXPECT_FALSE(bolt.get_component<Gun>()->enabled());

    const Craft& wave = *world.find_template("wave")->get_component<Craft>();
    ASSERT_EQ(wave.waves.size(), 2u);
    EXPECT_EQ(wave.waves[0].enemy.get(), &ship);
    EXPECT_EQ(wave.waves[0].count, 3);
    EXPECT_EQ(wave.waves[0].delay, (Limit{0.5f, 1.5f}));
    EXPECT_EQ(wave.waves[1].enemy.get(), &bolt);
    EXPECT_EQ(wave.waves[1].count, 1) << "a field left out keeps its default";

    // The indexes rely on the roots coming in a fixed order: the parent of Score, the ship, the
    // turret, the button.
    std::vector<GameObject*> roots = world.roots();
    ASSERT_EQ(roots.size(), 4u);
    const GameObject& scene_ship = *roots[1];
    const GameObject& turret = *roots[2];
    EXPECT_FALSE(turret.active_self());
    EXPECT_EQ(child(*roots[0], "Score").get_component<Text>()->text, "0");
    EXPECT_EQ(child(*roots[0], "Score").get_component<Text>()->alignment, TextAlign::right);
    const Craft& scene_craft = *scene_ship.get_component<Craft>();
    EXPECT_EQ(scene_craft.engine.get(), &child(*roots[0], "Score"));
    EXPECT_EQ(scene_craft.gun.get(), turret.get_component<Gun>()) << "inactive objects are found by path";
    EXPECT_EQ(scene_craft.bullet.get(), &ship);
    const Button& play = *roots[3]->get_component<Button>();
    ASSERT_EQ(play.on_click.size(), 2u);
    EXPECT_EQ(play.on_click[0].target.get(), turret.get_component<Gun>())
        << "with no type, the target is the first component that has the operation";
    EXPECT_EQ(play.on_click[1].target.get(), &scene_craft);
    EXPECT_EQ(play.on_click[1].operation, "launch");
}

TEST(ContentLoaderTest, LoadsEveryKindOfValueFromTheFiles) {
    LoadedWorld loaded(read_content_files(kFleet));
    ASSERT_TRUE(loaded.report.ok()) << errors_of(loaded.report);
    EXPECT_EQ(loaded.report.meshes, 1);
    EXPECT_EQ(loaded.report.templates, 3);
    // Children count too: the four roots and Score make five.
    EXPECT_EQ(loaded.report.objects, 5);
    expect_fleet(loaded.world);

    const Mesh& hull = *loaded.world.assets().find<Mesh>("hull");
    EXPECT_EQ(hull.triangles.size(), 8u + 2 * 12) << "a wedge and a box with its mirror image";
    // Both start at 0, which is enough because the hull reaches to either side of x = 0.
    float min_x = 0, max_x = 0;
    for (Vec3 v : hull.vertices) {
        min_x = std::min(min_x, v.x);
        max_x = std::max(max_x, v.x);
    }
    EXPECT_FLOAT_EQ(min_x, -1.4f);
    EXPECT_FLOAT_EQ(max_x, 1.4f);
    EXPECT_EQ(hull.triangles.front().color, (Color{128 / 255.0f, 144 / 255.0f, 160 / 255.0f, 1}));
}

// Dumps the loaded world to text, loads that text into a second world and checks it twice:
// expect_fleet compares the values, and a new dump must equal the first, which also covers dumped
// fields that expect_fleet leaves out.
TEST(ContentLoaderTest, LoadDumpLoadGivesTheSameResult) {
    ContentFiles original = read_content_files(kFleet);
    LoadedWorld first(original);
    ASSERT_TRUE(first.report.ok()) << errors_of(first.report);

    ContentFiles dumped;
    // Only templates and the scene are dumped; their mesh names still have to resolve, so the
    // original mesh files go along.
    dumped.meshes = original.meshes;
    for (const char* name : kFleetTemplates) {
        dumped.templates.push_back(
            {std::string("templates/") + name + ".yaml", dump_template(first.world, name)});
    }
    dumped.scene = ContentFile{"scene.yaml", dump_scene(first.world)};
    LoadedWorld second(dumped);
    ASSERT_TRUE(second.report.ok()) << errors_of(second.report) << dumped.templates[1].text;

    expect_fleet(second.world);
    for (const char* name : kFleetTemplates) {
        EXPECT_EQ(dump_template(second.world, name), dump_template(first.world, name)) << name;
    }
    EXPECT_EQ(dump_scene(second.world), dump_scene(first.world));
}

// References to parts inside the copied tree move to the copy's parts, while those to another
// template or to a clip stay as they are. Without this, a copied ship would act on the template's
// gun.
TEST(ContentLoaderTest, CopyOfALoadedTemplateRefersToItsOwnParts) {
    LoadedWorld loaded(read_content_files(kFleet));
    World& world = loaded.world;
    const GameObject& ship = *world.find_template("ship");
    GameObject& copy = world.instantiate(ship, {5, 0, 5}, Quat::identity());

    const Craft& craft = *copy.get_component<Craft>();
    Gun* own_gun = child(copy, "mount/gun").get_component<Gun>();
    EXPECT_EQ(craft.engine.get(), &child(copy, "engine"));
    EXPECT_EQ(craft.gun.get(), own_gun);
    EXPECT_EQ(craft.spare.get(), own_gun);
    EXPECT_EQ(craft.guns[0].get(), own_gun);
    EXPECT_EQ(craft.guns[1].get(), world.find_template("bolt")->get_component<Gun>())
        << "another template is kept";
    EXPECT_EQ(craft.bullet.get(), world.find_template("bolt"));
    EXPECT_EQ(craft.Clip_Fire, ship.get_component<Craft>()->Clip_Fire);
    EXPECT_EQ(own_gun->level, 3);
    EXPECT_FALSE(child(copy, "engine").active_self());
    EXPECT_EQ(copy.transform().local_scale(), (Vec3{2, 2, 2}));
}

TEST(ContentLoaderTest, TheSceneCanBeBuiltAgainOverTheLoadedTemplates) {
    ContentFiles files = read_content_files(kFleet);
    LoadedWorld loaded(files);
    World& world = loaded.world;
    ContentReport again;
    // The builder writes into again by reference, so again must live until it has run; the results
    // are read after the frame.
    world.load_scene([&](World& w) { again = load_scene_content(w, *files.scene); });
    world.frame(0.02f);
    EXPECT_TRUE(again.ok()) << errors_of(again);
    EXPECT_EQ(again.objects, 5);
    // Wants exactly four roots, so the objects of the first scene must be gone by now. Only the
    // scene file was loaded again, and its references resolve to the templates already there.
    expect_fleet(world);
}

TEST(ContentLoaderTest, TheScenesPhysicsSettingsNameLayersForTheTemplatesAndSayWhichDoNotPair) {
    ContentFiles files;
    files.templates = {{"templates/shot.yaml", "layer: Shots\n"}};
    // unpaired_layers names Shots before layers declares it, and the template uses Shots though
    // the scene declares it, so the layer names have to be taken in before either is resolved.
    files.scene = {"scene.yaml",
                   "physics:\n  unpaired_layers: [[Shots, Shots]]\n  layers: [Shots, Rocks]\n"
                   "objects:\n  - name: Rock\n    layer: Rocks\n"};
    LoadedWorld loaded(files);
    ASSERT_TRUE(loaded.report.ok()) << errors_of(loaded.report);
    const CollisionLayers& layers = loaded.world.physics().layers();
    Layer shots = loaded.world.find_template("shot")->layer();
    Layer rocks = loaded.world.find("Rock")->layer();
    EXPECT_EQ(layers.name(shots), "Shots");
    EXPECT_EQ(layers.name(rocks), "Rocks");
    EXPECT_FALSE(layers.pairs(shots, shots));
    EXPECT_TRUE(layers.pairs(shots, rocks));
    EXPECT_TRUE(layers.pairs(rocks, rocks));
    EXPECT_NE(dump_template(loaded.world, "shot").find("\nlayer: Shots\n"), std::string::npos);
}

// Identity position, rotation and scale are written out rather than left out, and the keys come in
// a fixed order. An unknown name gives an empty string.
TEST(ContentLoaderTest, ADumpIsTheContentFormat) {
    LoadedWorld loaded(read_content_files(kFleet));
    EXPECT_EQ(dump_template(loaded.world, "bolt"),
              "name: bolt\n"
              "tag: Bullet\n"
              "active: true\n"
              "layer: Default\n"
              "position: [0, 0, 0]\n"
              "rotation: [0, 0, 0]\n"
              "scale: [1, 1, 1]\n"
              "components:\n"
              "  - type: Gun\n"
              "    enabled: false\n"
              "    cooldown: 0.5\n"
              "    level: 1\n"
              "    side: player\n");
    EXPECT_EQ(dump_template(loaded.world, "nothing"), "");
}

// The result is 0 for good content and 2 otherwise. The counts go to the first stream and errors
// to the second.
TEST(ContentLoaderTest, CheckContentPrintsTheCountsOrEveryError) {
    std::ostringstream out, err;
    EXPECT_EQ(check_content(kFleet, prepare_content_world, out, err), 0);
    EXPECT_EQ(out.str(), "content OK: 3 templates, 5 objects\n");
    EXPECT_EQ(err.str(), "");

    std::ostringstream broken_out, broken_err;
    std::string broken = kFixtures + "/broken";
    EXPECT_EQ(check_content({broken, {}}, prepare_content_world, broken_out, broken_err), 2);
    EXPECT_EQ(broken_out.str(), "");
    // The scene's error comes before the template's, in path order, and 2.5 is refused, not
    // rounded to an integer. The closing line says "errors" for 2 and "error" for 1.
    EXPECT_EQ(broken_err.str(),
              broken + "/scene.yaml:5:28: Craft.bullet: no template named 'missile'\n" + broken +
                  "/templates/turret.yaml:3:12: Gun.level: expected an integer, found '2.5'\n"
                  "2 errors in the content\n");

    std::ostringstream missing_out, missing_err;
    EXPECT_EQ(check_content({kFixtures + "/none", {}}, prepare_content_world, missing_out, missing_err), 2);
    EXPECT_EQ(missing_err.str(), kFixtures + "/none:1:1: no content folder here\n1 error in the content\n");
}

TEST(ContentLoaderTest, CheckContentFailsOnAnErrorLoggedWhileTheWorldWasMadeReady) {
    std::ostringstream out, err;
    // The same fleet files pass in the test above, so the failure comes from the log alone: an
    // error logged during setup counts although the log's stream is null.
    auto setup_with_a_fault = [](World& world) {
        world.log().set_stream(nullptr);
        prepare_content_world(world);
        world.log().error("sounds.yaml:3:1: a clip that does not render");
    };
    EXPECT_EQ(check_content(kFleet, setup_with_a_fault, out, err), 2);
    EXPECT_EQ(out.str(), "");
    EXPECT_EQ(err.str(), "1 error in the log above\n");
}

TEST(ContentLoaderTest, DumpTemplateCommandPrintsTheTemplateOrSaysItIsMissing) {
    std::ostringstream out, err;
    EXPECT_EQ(dump_template_command(kFleet, "wave", prepare_content_world, out, err), 0);
    EXPECT_NE(out.str().find("  - type: Craft\n"), std::string::npos) << out.str();
    // The piece spans two lines, so it checks the indentation of a record in a list as well as its
    // values.
    EXPECT_NE(out.str().find("      - enemy: {template: ship}\n        count: 3\n"), std::string::npos)
        << out.str();

    std::ostringstream missing_out, missing_err;
    EXPECT_EQ(dump_template_command(kFleet, "cruiser", prepare_content_world, missing_out, missing_err), 2);
    EXPECT_EQ(missing_err.str(), "no template named 'cruiser'\n");
}

}  // namespace
}  // namespace astral
