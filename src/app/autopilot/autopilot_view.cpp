/*
 * Turns the last drawn frame into the autopilot's view of the game. look() empties and refills one
 * reused ScreenView: it maps the camera's rectangle onto the play plane, then gathers the ship,
 * the tagged objects whose drawn extent touches that field, the beams and the interface. Finding
 * meshes, lines and controls costs more than reading positions, so those finds are cached between
 * looks, and the interface and line caches are renewed every few frames. Cached renderers and
 * lines are held as Refs and tested before use, because their objects may vanish in between.
 * blocked() relies on touch areas gathered by an earlier look().
 */
#include "app/autopilot/autopilot_view.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "engine/core/world.h"
#include "engine/render/camera.h"
#include "engine/render/line_renderer.h"
#include "engine/render/render_world.h"
#include "engine/ui/ui_system.h"
#include "engine/ui/widgets.h"

namespace astral {
namespace {

/// The kinds of object told apart by their looks (their tags stand for them), in the order they are read.
constexpr std::array<std::pair<const char*, SightKind>, 4> kLooks = {{{"Enemy", SightKind::enemy},
                                                                      {"Asteroid", SightKind::asteroid},
                                                                      {"Bullet", SightKind::bullet},
                                                                      {"Powerup", SightKind::loot}}};

/// The mesh renderer that draws the object itself or one of its parts.
MeshRenderer* mesh_of(const GameObject& object) {
    // The first renderer that has a mesh stands for the whole object; null when there is none.
    for (MeshRenderer* renderer : object.get_components_in_children<MeshRenderer>(true))
        if (renderer->mesh) return renderer;
    return nullptr;
}

/// Half the drawn width of a mesh on the play field.
float drawn_radius(const MeshRenderer& renderer) {
    // Measured from the mesh's own origin over X and Z only, since height does not show on the
    // field. A mesh reaching 0.5 in X and 1.2 in Z, scaled by 2 and 1, gives 1.2 * 2 = 2.4: the
    // larger scale applies whichever axis was widest.
    float extent = 0;
    for (const Vec3& v : renderer.mesh->vertices) extent = std::max({extent, std::abs(v.x), std::abs(v.z)});
    Vec3 scale = renderer.transform().lossy_scale();
    return extent * std::max(std::abs(scale.x), std::abs(scale.z));
}

bool inside_ship(const GameObject& object) {
    // The walk starts at the object itself, so both the tagged ship and anything nested at any
    // depth below it count.
    for (const Transform* t = &object.transform(); t; t = t->parent())
        if (t->object().tag() == "Player") return true;
    return false;
}

bool is_boss_bar(const std::string& name) {
    return name == "BossHealthBar" || name == "BossName";
}

}  // namespace

const ScreenControl* ScreenView::control(ScreenControl::Kind kind, const std::string& name) const {
    for (const ScreenControl& c : controls)
        if (c.kind == kind && c.name == name) return &c;
    return nullptr;
}

Vec2 ScreenReader::to_screen(Vec3 plane) const {
    const Camera* camera = world_.render().main_camera();
    if (!camera) return {};
    Vec3 s = camera->world_to_screen(plane);
    return {s.x, s.y};
}

Vec3 ScreenReader::to_plane(Vec2 screen) const {
    const Camera* camera = world_.render().main_camera();
    if (!camera) return {};
    // The camera's height over the plane serves as the depth, which fits a camera looking straight
    // down; the height left in the result is dropped.
    float depth = camera->transform().position().y;
    Vec3 w = camera->screen_to_world({screen.x, screen.y, depth});
    return {w.x, 0, w.z};
}

bool ScreenReader::blocked(Vec2 screen) const {
    const Screen& size = world_.render().screen();
    // A one-pixel rim counts as off the screen: at a width of 800, X from 1 to 799 is accepted.
    if (screen.x < 1 || screen.y < 1 || screen.x > static_cast<float>(size.width) - 1 ||
        screen.y > static_cast<float>(size.height) - 1)
        return true;
    return std::any_of(touch_targets_.begin(), touch_targets_.end(),
                       [&](const PixelRect& r) { return r.contains(screen.x, screen.y); });
}

const ScreenReader::Look& ScreenReader::look_of(const GameObject& object) {
    Handle id = object.handle();
    // Growing the vector moves its elements, so the returned reference must not be kept across
    // another call.
    if (id.index >= looks_.size()) looks_.resize(id.index + 1);
    KnownLook& known = looks_[id.index];
    // Handle slots are reused: a different generation means another object now has this index, and
    // the old look must not pass to it.
    if (!known.known || known.generation != id.generation) {
        // A reused slot is still listed, so adding it only when unknown keeps each index in the
        // list once.
        if (!known.known) known_slots_.push_back(id.index);
        MeshRenderer* mesh = mesh_of(object);
        known = {true, id.generation, {mesh, mesh ? drawn_radius(*mesh) : 0}};
    }
    return known.look;
}

void ScreenReader::find_lines() {
    // The predicate also clears the flag, so that an index leaving the list can be added again by
    // look_of().
    std::erase_if(known_slots_, [&](uint32_t index) {
        KnownLook& known = looks_[index];
        if (known.look.renderer.get()) return false;
        known.known = false;  // gone, or drawn by nothing yet: look again
        return true;
    });
    lines_.clear();
    // Lines belonging to the ship are left out, or its own beam would be reported as a sighting.
    for (LineRenderer* line : world_.find_components<LineRenderer>())
        if (!inside_ship(line->object())) lines_.emplace_back(line);
}

void ScreenReader::read_controls() {
    controls_.clear();
    touch_targets_.clear();
    boss_bar_shown_ = false;
    for (UiElement* element : world_.ui().elements_in_draw_order()) {
        const std::string& name = element->object().name();
        if (is_boss_bar(name)) boss_bar_shown_ = true;
        // The fill is not reset along with the shown flag: while no bar image is listed, the last
        // value stays.
        if (auto* bar = component_as<Image>(element); bar && name == "BossHealthBar")
            boss_bar_fill_ = bar->fill_amount();
        PixelRect r = element->screen_rect();
        // Recorded whatever the element is, so a button that is not interactable yields no control
        // but can still block a finger.
        if (element->raycast_target) touch_targets_.push_back(r);
        Vec2 centre{r.x + r.width / 2, r.y + r.height / 2};
        if (auto* on_screen = component_as<OnScreenButton>(element))
            controls_.push_back({ScreenControl::Kind::on_screen_button, on_screen->button_name, centre});
        else if (auto* button = component_as<Button>(element); button && button->interactable)
            controls_.push_back({ScreenControl::Kind::button, name, centre});
        else if (auto* field = component_as<InputField>(element))
            controls_.push_back({ScreenControl::Kind::text_field, name, centre, field->text.empty()});
    }
}

const ScreenView& ScreenReader::look() {
    ScreenView& view = view_;
    view.game_time = world_.time();
    // Steps times step length: 150 steps of 0.02 s give 3 s, even if the frame is drawn a little
    // later.
    view.motion_time = static_cast<float>(world_.fixed_step_count()) * world_.fixed_delta_time();
    view.ship.reset();
    view.sightings.clear();
    view.controls.clear();
    view.boss_bar_shown = false;
    view.boss_bar_fill = 0;
    view.field = {};
    const Camera* camera = world_.render().main_camera();
    if (!camera) return view;
    PixelRect rect = camera->pixel_rect();
    // Opposite corners may map in either order, depending on how the camera is turned, hence the
    // min and max below.
    Vec3 low = to_plane({rect.x, rect.y}), high = to_plane({rect.x + rect.width, rect.y + rect.height});
    view.field = {std::min(low.x, high.x), std::max(low.x, high.x), std::min(low.z, high.z),
                  std::max(low.z, high.z)};

    world_.for_each_with_tag("Player", [&](const GameObject& object) {
        const MeshRenderer* own = object.get_component<MeshRenderer>();
        Vec3 p = object.transform().position();
        // The ship counts only while its own renderer is on and it is within 1 of the plane;
        // otherwise the view has no ship.
        if (own && own->is_active_and_enabled() && std::abs(p.y) < 1) view.ship = Vec3{p.x, 0, p.z};
    });
    for (const auto& [tag, sight_kind] : kLooks) {
        SightKind kind = sight_kind;  // a structured binding can't be captured by clang 14
        world_.for_each_with_tag(tag, [&](const GameObject& object) {
            const Look& look = look_of(object);
            const MeshRenderer* mesh = look.renderer.get();
            if (!mesh || !mesh->is_active_and_enabled()) return;
            Vec3 p = object.transform().position();
            Vec3 plane{p.x, 0, p.z};
            float radius = look.radius;
            // Kept while any of its extent overlaps the field: with max_x 9 and radius 0.5, X 9.4
            // stays and 9.6 is dropped.
            if (plane.x + radius < view.field.min_x || plane.x - radius > view.field.max_x ||
                plane.z + radius < view.field.min_z || plane.z - radius > view.field.max_z)
                return;
            view.sightings.push_back({object.handle(), kind, plane, radius, plane});
        });
    }

    // Due at the first look, then once six frames have passed: a read at frame 10 sets the next
    // for 16.
    if (world_.frame_count() >= next_controls_frame_) {
        read_controls();
        find_lines();
        next_controls_frame_ = world_.frame_count() + kControlsEvery;
    }
    for (const Ref<LineRenderer>& ref : lines_) {
        const LineRenderer* line = ref.get();
        // The list can be several frames old, so a line may have gone, been switched off or lost
        // its points since.
        if (!line || !line->is_active_and_enabled() || line->points.size() < 2) continue;
        // Only the two ends count, flattened to the plane, and half the wider end is the radius
        // all along.
        Vec3 a = line->points.front(), b = line->points.back();
        float radius = std::max(line->start_width, line->end_width) / 2;
        view.sightings.push_back(
            {line->object().handle(), SightKind::beam, {a.x, 0, a.z}, radius, {b.x, 0, b.z}});
    }
    view.controls = controls_;
    view.boss_bar_shown = boss_bar_shown_;
    view.boss_bar_fill = boss_bar_fill_;
    return view;
}

}  // namespace astral
