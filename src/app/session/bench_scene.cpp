/*
 * Fills a world with a fixed load for the drawing code: a camera above the scene, a scrolling
 * backdrop, turning meshes, rings of bullets, a repeating particle burst, beams and interface
 * elements under one canvas. Positions come from loop indices and constants, with no random
 * numbers, so each build lays the objects out alike. The two meshes are handed to the world's
 * assets once and shared by pointer among their renderers. Two small components keep the meshes
 * turning and the burst repeating once the scene is built.
 */
#include "app/session/bench_scene.h"

#include <cmath>
#include <memory>

#include "engine/core/world.h"
#include "engine/math/quat.h"
#include "engine/render/camera.h"
#include "engine/render/line_renderer.h"
#include "engine/render/particle_system.h"
#include "engine/render/render_world.h"
#include "engine/ui/canvas.h"
#include "engine/ui/widgets.h"
#include "presentation/background_scroller.h"

namespace astral {
namespace {

// add_meshes lays these out ten to a row and spaces the rows for ten of them, so a count above 100
// runs past z = 13.
constexpr int kMeshCount = 100;  // of 20 triangles each
// Keep this a multiple of the 200 bullets per volley, or the last ring stays open. Each further
// pair of volleys sits 6 units further along z.
constexpr int kBulletCount = 2000;  // glowing, of 4 triangles each

/// Turns its object about the vertical axis and its own forward axis.
class BenchSpinner : public Component {
    ASTRAL_COMPONENT(BenchSpinner, Component)
public:
    float degrees_per_second = 45;

protected:
    void update() override {
        // The angle follows from the game time, not from a sum of frame steps, so the frame rate
        // does not change the pose at a given moment. At 45 degrees per second, 2 seconds give 90
        // degrees about y and 63 about x.
        float angle = degrees_per_second * world().time();
        transform().set_rotation(Quat::euler(angle * 0.7f, angle, 0));
    }
};
ASTRAL_DEFINE_COMPONENT(BenchSpinner, ASTRAL_FIELD(degrees_per_second));

/// Plays its particle system again every `interval` seconds: an explosion's flash, shockwave and debris at each start.
class BenchBlaster : public Component {
    ASTRAL_COMPONENT(BenchBlaster, Component)
public:
    float interval = 0.5f;

protected:
    void update() override {
        auto* particles = object().get_component<ParticleSystem>();
        // The restart comes on the first update at which the age has reached the interval, so a
        // long frame delays the next burst instead of causing several. An object without a
        // particle system is left alone.
        if (!particles || particles->age() < interval) return;
        particles->stop();
        particles->play();
    }
};
ASTRAL_DEFINE_COMPONENT(BenchBlaster, ASTRAL_FIELD(interval));

std::unique_ptr<Mesh> icosahedron() {
    auto mesh = std::make_unique<Mesh>();
    mesh->name = "bench_icosahedron";
    // This is the golden ratio, about 1.618. With it the twelve corners below form three golden
    // rectangles at right angles, and each edge of the solid is 2 long.
    const float t = (1 + std::sqrt(5.0f)) / 2;
    mesh->vertices = {{-1, t, 0}, {1, t, 0}, {-1, -t, 0}, {1, -t, 0}, {0, -1, t}, {0, 1, t},
                      {0, -1, -t}, {0, 1, -t}, {t, 0, -1}, {t, 0, 1}, {-t, 0, -1}, {-t, 0, 1}};
    const uint32_t faces[20][3] = {{0, 11, 5}, {0, 5, 1},  {0, 1, 7},   {0, 7, 10}, {0, 10, 11},
                                   {1, 5, 9},  {5, 11, 4}, {11, 10, 2}, {10, 7, 6}, {7, 1, 8},
                                   {3, 9, 4},  {3, 4, 2},  {3, 2, 6},   {3, 6, 8},  {3, 8, 9},
                                   {4, 9, 5},  {2, 4, 11}, {6, 2, 10},  {8, 6, 7},  {9, 8, 1}};
    for (int i = 0; i < 20; ++i) {
        // Neighbouring entries of the face list get different greys, 0.75, 0.83, 0.92 and 1 in
        // turn, which helps to tell the flat faces apart while the solid turns.
        float shade = 0.75f + 0.25f * static_cast<float>(i % 4) / 3;
        mesh->triangles.push_back({faces[i][0], faces[i][1], faces[i][2], Color{shade, shade, shade}});
    }
    return mesh;
}

void add_meshes(World& world) {
    // The assets take ownership of the mesh, and the renderers below keep only its address, so it
    // has to stay there as long as they draw.
    const Mesh& mesh = world.assets().add(icosahedron());
    const Color palette[] = {{0.35f, 0.75f, 1}, {1, 0.45f, 0.35f}, {0.6f, 1, 0.5f}, {1, 0.85f, 0.3f}};
    for (int i = 0; i < kMeshCount; ++i) {
        GameObject& object = world.create_object("Rock" + std::to_string(i));
        object.set_tag("Asteroid");
        // The last digit of i picks the column and the tens pick the row. For i = 37 that is
        // column 7 and row 3, so x is about 4.17 and z about -4.33; dividing by 9 puts the tenth
        // column and row exactly on the far edge.
        float x = -7.5f + 15.0f * static_cast<float>(i % 10) / 9;
        float z = -13.0f + 26.0f * static_cast<float>(i / 10) / 9;
        object.transform().set_position({x, -1, z});
        object.transform().set_local_scale(Vec3::one() * 0.55f);
        auto& renderer = object.add_component<MeshRenderer>();
        renderer.mesh = &mesh;
        renderer.material().color = palette[i % 4];
        // Seven speeds from 30 to 90 degrees per second, against four colours, so rocks of one
        // colour do not all turn together.
        object.add_component<BenchSpinner>().degrees_per_second = 30.0f + static_cast<float>(i % 7) * 10;
    }
}

std::unique_ptr<Mesh> diamond() {
    auto mesh = std::make_unique<Mesh>();
    mesh->name = "bench_diamond";
    mesh->vertices = {{0, 0, 0.18f}, {0.12f, 0, 0}, {0, 0, -0.18f}, {-0.12f, 0, 0}, {0, 0.1f, 0}};  // a small bullet's size
    // Vertex 4 is the raised tip and 0 to 3 are the rim. The remainder closes the fan: i = 3 joins
    // the tip, vertex 3 and vertex 0. There is no underside, as the camera sits above.
    for (uint32_t i = 0; i < 4; ++i) mesh->triangles.push_back({4, i, (i + 1) % 4, Color{1, 0.55f, 0.5f}});
    return mesh;
}

/// The enemy bullets of a heavy moment, each with its halo: ten volleys of 200 in rings, as a boss fires them.
void add_bullets(World& world) {
    const Mesh& mesh = world.assets().add(diamond());
    const Shader* unlit = world.render().find_shader("Unlit");
    constexpr int kPerVolley = 200;
    for (int i = 0; i < kBulletCount; ++i) {
        // For i = 1234 the volley is 6 and the place in its ring is 34, so the angle is about 1.07
        // radians, the radius 1.5 and the centre (-4, 0, 6). Even volleys lie on the left and odd
        // ones on the right, and each pair shares a z.
        int volley = i / kPerVolley;
        float angle = 6.2831853f * static_cast<float>(i % kPerVolley) / kPerVolley;
        float radius = 1.5f + 1.2f * static_cast<float>(volley % 3);
        Vec3 centre{volley % 2 == 0 ? -4.0f : 4.0f, 0, -12.0f + 6.0f * static_cast<float>(volley / 2)};
        GameObject& object = world.create_object("Bullet" + std::to_string(i));
        object.set_tag("Bullet");
        object.transform().set_position(centre + Vec3{std::cos(angle) * radius, 0, std::sin(angle) * radius});
        auto& renderer = object.add_component<MeshRenderer>();
        renderer.mesh = &mesh;
        renderer.material().shader = unlit;
        renderer.glow = 2.4f;
    }
}

/// The backdrop's layers, scrolling as in play.
void add_background(World& world) {
    GameObject& background = world.create_object("Background");
    // This lies 40 units below the camera and under the rocks at y = -1, so the backdrop stays
    // behind everything else in the scene.
    background.transform().set_position({0, -20, 0});
    GameObject& nebula = world.create_object("Nebula", &background);
    auto& tinted = nebula.add_component<MeshRenderer>();
    tinted.material().color = {0.28f, 0.22f, 0.69f, 1};
    auto& scroller = background.add_component<BackgroundScroller>();
    scroller.scrollSpeed = 2;
    scroller.scrollSpeedBoost = 14;
    scroller.boostDuration = 1.5f;
    scroller.backgroundHeight = 40;
    scroller.tintedRenderers.push_back(&tinted);
}

void add_effects(World& world) {
    GameObject& sparks = world.create_object("Sparks");
    sparks.transform().set_position({0, 0, -2});
    auto& particles = sparks.add_component<ParticleSystem>();
    particles.max_particles = 300;
    particles.burst = 300;
    particles.emission_rate = 150;
    particles.lifetime = 2;
    particles.speed = 4;
    particles.start_size = 0.6f;
    particles.end_size = 0.1f;
    particles.end_color = {1, 0.2f, 0.1f, 0};
    particles.material().color = {1, 0.8f, 0.3f, 1};
    particles.material().shader = world.render().find_shader("FX/Additive");
    particles.flash = 2.8f;
    particles.debris = 10;
    sparks.add_component<BenchBlaster>();
    particles.stop();
    particles.play();  // the burst again, now that it is set
    // One laser beam up the screen and three thin aiming lines.
    for (int i = 0; i < 4; ++i) {
        GameObject& beam = world.create_object("Beam" + std::to_string(i));
        auto& line = beam.add_component<LineRenderer>();
        // The four lines start at x = -6, -2, 2 and 6. The first is the laser, which runs straight
        // from z = -12 to 14 and narrows from 0.45 to 0.3; the others lean 3 units to the right
        // and stop at z = 4.
        float x = -6.0f + 4.0f * static_cast<float>(i);
        bool laser = i == 0;
        line.points = {{x, 0.5f, -12}, {x + (laser ? 0 : 3.0f), 0.5f, laser ? 14.0f : 4.0f}};
        line.set_width(laser ? 0.45f : 0.06f, laser ? 0.3f : 0.06f);
        line.material().color = laser ? Color{0.4f, 0.9f, 1, 0.9f} : Color{1, 0.4f, 0.3f, 0.6f};
        line.material().shader = world.render().find_shader(laser ? "FX/Flare" : "Unlit");
    }
}

// Makes a child object of the parent and places it by local position, so moving the parent moves
// the element too. T must be a component with a size member; the returned reference lets the
// caller set the rest.
template <class T>
T& ui(World& world, GameObject& parent, const std::string& name, Vec2 position, Vec2 size) {
    GameObject& object = world.create_object(name, &parent);
    object.transform().set_local_position({position.x, position.y, 0});
    T& element = object.add_component<T>();
    element.size = size;
    return element;
}

Text& label(World& world, GameObject& parent, const std::string& name, Vec2 position, const std::string& text,
            float font_size, bool bold = false) {
    Text& t = ui<Text>(world, parent, name, position, {480, font_size * 1.4f});
    t.text = text;
    t.font_size = font_size;
    t.bold = bold;
    // Labels take no part in pointer hits, so a press on a button's caption reaches the button
    // beneath it. image() does the same, and callers turn it on again for the plates that are to
    // be pressed.
    t.raycast_target = false;
    return t;
}

Image& image(World& world, GameObject& parent, const std::string& name, Vec2 position, Vec2 size, ImageShape shape,
             Color color) {
    Image& i = ui<Image>(world, parent, name, position, size);
    i.shape = shape;
    i.color = color;
    i.raycast_target = false;
    return i;
}

void add_hud(World& world, GameObject& canvas) {
    GameObject& hud = world.create_object("Hud", &canvas);
    label(world, hud, "Score", {270, 915}, "1234567", 40, true);
    label(world, hud, "Galaxy", {270, 600}, "Galaxy 1", 56, true).color = {1, 1, 1, 0.9f};
    Image& health = image(world, hud, "HealthCircle", {70, 70}, {110, 110}, ImageShape::ring, {0.3f, 1, 0.5f, 1});
    health.fill_method = FillMethod::radial;
    health.set_fill_amount(0.7f);
    Image& weapon = image(world, hud, "WeaponCircle", {470, 70}, {110, 110}, ImageShape::ring, {0.4f, 0.8f, 1, 1});
    weapon.fill_method = FillMethod::radial;
    weapon.set_fill_amount(0.35f);
    const char* names[] = {"Weapon1", "Weapon2", "Weapon3"};
    for (int i = 0; i < 3; ++i) {
        // The centres fall at x = 185, 270 and 355; with plates 70 wide this leaves gaps of 15,
        // and the middle one lines up with the score and the galaxy title.
        Vec2 at{185 + 85.0f * static_cast<float>(i), 70};
        Image& back = image(world, hud, names[i], at, {70, 70}, ImageShape::circle, {0.1f, 0.12f, 0.2f, 0.75f});
        back.raycast_target = true;
        back.object().add_component<OnScreenButton>().button_name = names[i];
        back.object().get_component<OnScreenButton>()->size = {70, 70};
        // The size replaces the 480-wide box that label() gives, which would reach far beyond the
        // plate.
        label(world, back.object(), "Label", {0, 0}, std::to_string(i + 1), 28, true).size = {70, 40};
    }
}

void add_menu(World& world, GameObject& canvas) {
    GameObject& menu = world.create_object("Menu", &canvas);
    image(world, menu, "Panel", {270, 380}, {420, 330}, ImageShape::rounded, {0.06f, 0.08f, 0.16f, 0.85f});
    label(world, menu, "Title", {270, 500}, "Options", 34, true);
    Slider& slider = ui<Slider>(world, menu, "Volume", {270, 440}, {320, 28});
    slider.set_value(0.6f);
    InputField& field = ui<InputField>(world, menu, "Name", {270, 370}, {320, 50});
    field.placeholder = "Your name";
    field.character_limit = 12;
    // The label must be assigned before the next line, which sets its size through the field. It
    // is a child of the field, so its position (0, 0) is relative to the field.
    field.text_component = label(world, field.object(), "Text", {0, 0}, "", 26);
    field.text_component->size = {300, 40};
    Image& button_back = image(world, menu, "Start", {270, 280}, {240, 64}, ImageShape::rounded, {0.2f, 0.55f, 1, 1});
    button_back.raycast_target = true;
    button_back.object().add_component<Button>().size = {240, 64};
    label(world, button_back.object(), "Label", {0, 0}, "START", 30, true).size = {240, 40};
}

}  // namespace

void build_bench_scene(World& world) {
    GameObject& camera_object = world.create_object("Main Camera");
    camera_object.set_tag("MainCamera");
    camera_object.transform().set_position({0, 20, 0});
    // The quarter turn about x points the camera at the x-z plane, on which the rocks, bullets and
    // beams are spread out.
    camera_object.transform().set_rotation(Quat::euler(90, 0, 0));
    camera_object.add_component<Camera>().background = {0.02f, 0.03f, 0.08f, 1};
    add_background(world);
    add_meshes(world);
    add_bullets(world);
    add_effects(world);
    GameObject& canvas = world.create_object("Canvas");
    canvas.add_component<Canvas>();
    add_hud(world, canvas);
    add_menu(world, canvas);
}

}  // namespace astral
