/*
 * Turns a world's enabled renderers into flat faces, lines, particles and added light for one
 * frame. draw() gathers them into lists through the collect methods, sorts the items by one packed
 * key, then sends each to the triangle batch or the light layer. Halos and shockwaves skip the
 * sort and are laid over everything at the end. Items hold raw renderer pointers and indices into
 * faces_, so they are good only within the draw that made them. Batch and light layer share a
 * target, so the batch is flushed wherever light must lie above what it has queued.
 */
#include "app/desktop/scene_drawer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "app/desktop/shapes.h"
#include "engine/core/world.h"
#include "engine/math/quat.h"
#include "engine/render/camera.h"
#include "engine/render/line_renderer.h"
#include "engine/render/particle_system.h"
#include "engine/render/renderer.h"

namespace astral {
namespace {

constexpr float kAmbient = 0.38f;
const Vec3 kLight = Vec3{-0.35f, 1.0f, 0.55f}.normalized();  ///< toward the light: above, a little up-screen
/// Across a lit mesh, faces toward the light's side (up-screen, left) are brighter and faces away darker by up to
/// this share: a flat hull seen from above still shows its form.
constexpr float kSideShading = 0.22f;
// The light's direction flattened onto the ground plane. It is computed from kLight and so has to
// be defined after it.
const Vec3 kLightSide = Vec3{kLight.x, 0, kLight.z}.normalized();

Blend blend_of(const Material& material) {
    return material.shader && material.shader->additive ? Blend::add : Blend::alpha;
}

float brightness_of(const Material& material) { return material.shader ? material.shader->brightness : 1.0f; }

Color lerp(Color a, Color b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

// Alpha stays as it is, so brightness does not change how much a colour covers.
Color brighten(Color c, float k) { return {c.r * k, c.g * k, c.b * k, c.a}; }

/// Farther first, then the lower sorting order, as one key that compares the same way: the depth's bits
/// ordered as the floats are, turned over, above the order's.
uint64_t painter_order(float depth, int sorting_order) {
    float unsigned_zero = depth + 0.0f;  // -0 sorts as 0
    uint32_t bits = 0;
    std::memcpy(&bits, &unsigned_zero, sizeof bits);
    // Bits of negative floats grow as the value falls, so they are all inverted; the others get
    // the top bit to rank above them. Depth 1 gives 0xBF800000 and depth 2 gives 0xC0000000.
    uint32_t ascending = bits & 0x80000000u ? ~bits : bits | 0x80000000u;
    // Inverting the depth puts the farther one first: 0x3FFFFFFF for depth 2 is below 0x407FFFFF
    // for depth 1. Flipping the sign bit of the sorting order makes -1 come before 0 when compared
    // as unsigned.
    return static_cast<uint64_t>(~ascending) << 32 | (static_cast<uint32_t>(sorting_order) ^ 0x80000000u);
}

constexpr float kImpactSeconds = 0.45f;  ///< an explosion's flash fades and its shockwave spreads over this time
constexpr float kHaloStrength = 0.55f;   ///< a halo's brightness at its centre, of its renderer's colour

/// The mean colour of a mesh's faces under a tint: the colour its halo takes.
Color mean_color(const Mesh& mesh, Color tint) {
    Color sum{0, 0, 0, 0};
    for (const Mesh::Triangle& tri : mesh.triangles) {
        sum = {sum.r + tri.color.r, sum.g + tri.color.g, sum.b + tri.color.b, 0};
    }
    // A mesh without faces divides by 1 and gives black instead of dividing by zero.
    float n = mesh.triangles.empty() ? 1.0f : static_cast<float>(mesh.triangles.size());
    return {sum.r / n * tint.r, sum.g / n * tint.g, sum.b / n * tint.b, kHaloStrength * tint.a};
}

}  // namespace

void SceneDrawer::draw(World& world, const Camera& camera) {
    view_ = ScreenProjection(camera);
    convex_shapes_.clear();
    faces_.clear();
    items_.clear();
    halos_.clear();
    shockwaves_.clear();
    // One walk of the scene; meshes, then lines, then particles, each in scene order, so that equal depths keep
    // that order through the stable sort.
    lines_.clear();
    particle_systems_.clear();
    static const TypeInfo& mesh = MeshRenderer::static_type();
    static const TypeInfo& line = LineRenderer::static_type();
    static const TypeInfo& particles = ParticleSystem::static_type();
    for (Renderer* r : world.find_components<Renderer>()) {
        if (!r->enabled()) continue;
        const TypeInfo& type = r->type();
        if (type.is_a(mesh)) {
            if (auto* m = static_cast<MeshRenderer*>(r); m->mesh) collect_mesh(*m);
        } else if (type.is_a(line)) {
            lines_.push_back(static_cast<LineRenderer*>(r));
        } else if (type.is_a(particles)) {
            auto* p = static_cast<ParticleSystem*>(r);
            if (!p->particles().empty()) particle_systems_.push_back(p);
            // The impact and the shards depend on the system's age alone, so they show even when
            // no particle is left. Shards become items during this walk, among the mesh faces,
            // ahead of lines and particles at equal keys.
            if (p->flash > 0 && p->age() < kImpactSeconds) collect_impact(*p);
            if (p->debris > 0 && p->age() < kDebrisSeconds) collect_shards(*p, camera);
        }
    }
    for (const LineRenderer* r : lines_) collect_line(*r);
    for (const ParticleSystem* r : particle_systems_) collect_particles(*r);
    std::stable_sort(items_.begin(), items_.end(),
                     [](const Item& a, const Item& b) { return a.order < b.order; });
    light_.begin();
    for (const Item& item : items_) {
        // Light gathered so far goes down before anything that covers rather than adds.
        if (!additive(item) && !light_.empty()) {
            // Triangles still queued have to reach the target before the light is laid over them.
            batch_.flush();
            light_.composite();
        }
        switch (item.kind) {
            case Item::Kind::face: {
                const Face& f = faces_[item.face];
                batch_.use(nullptr, f.blend);
                int a = batch_.vertex(f.points[0], f.color), b = batch_.vertex(f.points[1], f.color);
                batch_.triangle(a, b, batch_.vertex(f.points[2], f.color));
                break;
            }
            case Item::Kind::line:
                draw_line(*static_cast<const LineRenderer*>(item.source));
                break;
            case Item::Kind::particles:
                draw_particles(*static_cast<const ParticleSystem*>(item.source));
                break;
        }
    }
    draw_light();
}

void SceneDrawer::add_item(float depth, int sorting_order, Item::Kind kind, const void* source, size_t face) {
    items_.push_back({painter_order(depth, sorting_order), kind, source, face});
}

// Tells draw() whether an item only adds light, in which case gathered light can stay gathered. A
// face carries its own blend; lines and particles take theirs from the material.
bool SceneDrawer::additive(const Item& item) const {
    switch (item.kind) {
        case Item::Kind::face: return faces_[item.face].blend == Blend::add;
        case Item::Kind::line: return blend_of(static_cast<const LineRenderer*>(item.source)->material()) == Blend::add;
        case Item::Kind::particles: return blend_of(static_cast<const ParticleSystem*>(item.source)->material()) == Blend::add;
    }
    return false;
}

// Adds the shockwaves and halos after every sorted item, so no face hides them. The first flush
// puts the remaining triangles under the light, and the last composite lays down whatever is still
// gathered.
void SceneDrawer::draw_light() {
    batch_.flush();
    for (const Shockwave& w : shockwaves_) light_.add_ring(batch_.on_target(w.center), w.radius, w.thickness, w.color);
    halo_cells_.clear();
    for (const Halo& h : halos_) {
        int diameter = static_cast<int>(std::lround(h.radius * 2));
        // This call also counts the halo in its cell, so it must run exactly once for each halo.
        if (piled_up(h, diameter)) continue;
        Vec2 center = batch_.on_target(h.center);
        // Only steady halos get a sprite of their own: a fading flash would make a new one at every frame.
        if (!h.steady || diameter > HaloSprites::kLargest) {
            light_.add_disc(center, h.radius, h.color);
            continue;
        }
        // Half the rounded diameter, not the radius, centres the sprite: a diameter of 7 at x
        // 100.3 puts the left edge at 96.8, rounded to 97.
        float corner = static_cast<float>(diameter) * 0.5f;
        light_.add(halo_sprites_.get(diameter, h.color), static_cast<int>(std::lround(center.x - corner)),
                   static_cast<int>(std::lround(center.y - corner)));
    }
    light_.composite();
}

// Counts halos by cell and diameter and reports true from the third one on. A diameter of 40 makes
// cells of 10 pixels, so centres (103, 57) and (108, 51) share cell (10, 5). The colour is not
// part of the key, and the earliest halos in the list are the ones kept.
bool SceneDrawer::piled_up(const Halo& halo, int diameter) {
    // Cells a quarter of the halo across: halos of one size whose centres share one have added all that shows.
    constexpr int kHalosPerCell = 2;
    float cell = std::max(static_cast<float>(diameter) * 0.25f, 2.0f);
    auto cx = static_cast<uint64_t>(static_cast<uint32_t>(std::floor(halo.center.x / cell)) & 0xFFFFFu);
    auto cy = static_cast<uint64_t>(static_cast<uint32_t>(std::floor(halo.center.y / cell)) & 0xFFFFFu);
    uint64_t key = cx << 40 | cy << 20 | static_cast<uint64_t>(diameter & 0xFFFFF);
    return ++halo_cells_[key] > kHalosPerCell;
}

// Adds the flash and the ring of a young explosion, both sized from the system's flash value, its
// x scale and the view's scale at that depth. Nothing is stored between frames: the age alone sets
// the stage.
void SceneDrawer::collect_impact(const ParticleSystem& particles) {
    Vec3 s = view_.to_screen(particles.transform().position());
    if (!view_.visible(s.z)) return;
    float t = std::clamp(particles.age() / kImpactSeconds, 0.0f, 1.0f);
    float radius = particles.flash * particles.transform().lossy_scale().x * view_.pixels_per_unit(s.z);
    Color color = brighten(particles.material().color, brightness_of(particles.material()));
    // The flash is brightest at once and gone in the first third; the ring eases out to twice the radius.
    float flash = std::max(0.0f, 1 - t * 3);
    // At 0.09 seconds t is 0.2, so the flash has alpha 0.36 and 1.4 times the radius. The false
    // marks it as not steady, which sends it to add_disc in draw_light.
    if (flash > 0) halos_.push_back({{s.x, s.y}, radius * (1.2f + t), to_sdl({1, 0.95f, 0.85f, 0.9f * flash}), false});
    // Halfway through, spread is 0.75: the ring stands at 1.575 times the radius with alpha 0.3.
    // Its thickness shrinks as well but stays at 2 pixels or more.
    float spread = 1 - (1 - t) * (1 - t);
    color.a = 0.6f * (1 - t);
    shockwaves_.push_back({{s.x, s.y}, radius * (0.3f + 1.7f * spread), std::max(radius * 0.35f * (1 - t), 2.0f), to_sdl(color)});
}

// Turns the debris into opaque faces. All shards take the depth of the system's position, so the
// stable sort keeps them in the order collect_debris gave them.
void SceneDrawer::collect_shards(const ParticleSystem& particles, const Camera& camera) {
    float depth = view_.to_screen(particles.transform().position()).z;
    if (!view_.visible(depth)) return;
    shards_.clear();
    collect_debris(particles, camera, shards_);
    for (const Shard& shard : shards_) {
        faces_.push_back({{shard.points[0], shard.points[1], shard.points[2]}, shard.color, Blend::opaque});
        add_item(depth, particles.sorting_order, Item::Kind::face, &particles, faces_.size() - 1);
    }
}

// Places the vertices once in the world and on the screen, then picks the cheapest way to show the
// same picture: one outline for a flat-coloured convex mesh, only the near faces for an opaque
// convex one, else each visible face. The shared point buffers are overwritten by the next mesh,
// so the helpers called here must run after they are filled.
void SceneDrawer::collect_mesh(const MeshRenderer& renderer) {
    const Transform& t = renderer.transform();
    Vec3 position = t.position(), scale = t.lossy_scale();
    Quat rotation = t.rotation();
    const Material& material = renderer.material();
    Blend blend = blend_of(material);
    bool lit = material.shader ? material.shader->lit : true;
    Color tint = brighten(material.color, brightness_of(material));
    const Mesh& mesh = *renderer.mesh;
    std::vector<Vec3>& world_points = world_points_;
    std::vector<Vec3>& screen_points = screen_points_;
    world_points.resize(mesh.vertices.size());
    screen_points.resize(mesh.vertices.size());
    float reach_squared = 0;
    for (size_t i = 0; i < mesh.vertices.size(); ++i) {
        world_points[i] = position + rotate(rotation, ::astral::scale(mesh.vertices[i], scale));
        screen_points[i] = view_.to_screen(world_points[i]);
        // The largest distance is kept squared, which leaves one square root for the whole mesh.
        reach_squared = std::max(reach_squared, (world_points[i] - position).sqr_length());
    }
    float reach = std::sqrt(reach_squared);
    if (renderer.glow > 0) collect_halo(renderer, position, tint);
    bool front_covers = false, back_covers = false;
    // The cached normals belong to the scaled but unturned mesh; rotating them is enough, because
    // turning or moving it leaves its convexity unchanged.
    if (const Vec3* unturned = convex_shapes_.normals(mesh, scale)) {
        normals_.resize(mesh.triangles.size());
        for (size_t i = 0; i < normals_.size(); ++i) normals_[i] = rotate(rotation, unturned[i]);
        measure_outline(mesh, front_covers, back_covers);
    }
    // Lighting would give faces different shades and additive faces would sum where they overlap,
    // so neither can be replaced by a single outline.
    bool flat_colour = !lit && blend == Blend::alpha && one_colour(mesh);
    // Either side filling the outline is enough, as all faces look alike. If collect_outline
    // refuses, the faces are handled one by one below.
    if (flat_colour && (front_covers || back_covers) && collect_outline(renderer, tint)) return;
    for (size_t i = 0; i < mesh.triangles.size(); ++i) {
        const Mesh::Triangle& tri = mesh.triangles[i];
        if (tri.a >= screen_points.size() || tri.b >= screen_points.size() || tri.c >= screen_points.size()) continue;
        const Vec3 &sa = screen_points[tri.a], &sb = screen_points[tri.b], &sc = screen_points[tri.c];
        // A triangle with a corner out of view is dropped whole; it is not clipped.
        if (!view_.visible(sa.z) || !view_.visible(sb.z) || !view_.visible(sc.z)) continue;
        Color color{tri.color.r * tint.r, tri.color.g * tint.g, tri.color.b * tint.b, tri.color.a * tint.a};
        if (lit) {
            Vec3 wa = world_points[tri.a];
            // Taken from the triangle itself, since normals_ is filled only for convex meshes.
            Vec3 normal = cross(world_points[tri.b] - wa, world_points[tri.c] - wa).normalized();
            Vec3 toward_camera = view_.orthographic() ? view_.back() : (view_.position() - wa).normalized();
            if (dot(normal, toward_camera) < 0) normal = -normal;  // both sides lit alike
            // How far the face's middle lies toward the light's side, as a share of the mesh's
            // reach. A mesh with no extent gets 0, which avoids dividing by zero.
            float side = reach > 0 ? dot((wa + world_points[tri.b] + world_points[tri.c]) / 3 - position, kLightSide) / reach : 0;
            float light = kAmbient + (1 - kAmbient) * std::max(0.0f, dot(normal, kLight));
            // A face square to the light has light 1, and with side 0.5 it comes out at 1.11; one
            // turned from the light keeps the ambient 0.38 before the side factor.
            color = brighten(color, light * (1 + kSideShading * std::clamp(side, -1.0f, 1.0f)));
        }
        SDL_Color drawn = to_sdl(color);
        // Opaque faces skip blending, which the software renderer does pixel by pixel.
        Blend face_blend = blend == Blend::alpha && drawn.a == 255 ? Blend::opaque : blend;
        // Only an opaque front can hide the back. front_covers also guards normals_, which may
        // still hold another mesh's normals when it is false.
        if (front_covers && face_blend == Blend::opaque && turned_away(normals_[i], world_points[tri.a])) continue;
        faces_.push_back({{{sa.x, sa.y}, {sb.x, sb.y}, {sc.x, sc.y}}, drawn, face_blend});
        add_item((sa.z + sb.z + sc.z) / 3, renderer.sorting_order, Item::Kind::face, &renderer,
                 faces_.size() - 1);
    }
}

// Builds the screen outline and checks whether the near or the far faces fill it. One vertex out
// of view returns early with both flags as the caller set them, false. It leaves outline_ and
// outline_depth_ ready for collect_outline.
void SceneDrawer::measure_outline(const Mesh& mesh, bool& front_covers, bool& back_covers) {
    outline_.clear();
    outline_depth_ = 0;
    for (const Vec3& p : screen_points_) {
        if (!view_.visible(p.z)) return;
        outline_.push_back({p.x, p.y});
        outline_depth_ += p.z;
    }
    outline_depth_ /= static_cast<float>(screen_points_.size());
    convex_hull(outline_, hull_scratch_);
    float front = 0, back = 0;
    for (size_t i = 0; i < mesh.triangles.size(); ++i) {
        const Mesh::Triangle& tri = mesh.triangles[i];
        // The indices need no test here, as convex_normals fails on any that is out of range.
        const Vec3 &a = screen_points_[tri.a], &b = screen_points_[tri.b], &c = screen_points_[tri.c];
        float face = area({a.x, a.y}, {b.x, b.y}, {c.x, c.y});
        (turned_away(normals_[i], world_points_[tri.a]) ? back : front) += face;
    }
    float whole = area(outline_);
    front_covers = covers(front, whole);
    back_covers = covers(back, whole);
}

// An orthographic view has one direction for all faces, while in perspective it depends on where
// the face is. Faces seen edge-on, and the zero normals of faces without area, count as turned
// away.
bool SceneDrawer::turned_away(Vec3 outward, Vec3 on_face) const {
    return dot(outward, view_.orthographic() ? view_.back() : view_.position() - on_face) <= 0;
}

// Replaces the mesh by its outline, using the outline and mean depth that measure_outline has just
// left. On false nothing has been added, so the caller can go on to the single faces.
bool SceneDrawer::collect_outline(const MeshRenderer& renderer, Color tint) {
    const Color& face = renderer.mesh->triangles.front().color;
    SDL_Color drawn = to_sdl({face.r * tint.r, face.g * tint.g, face.b * tint.b, face.a * tint.a});
    if (drawn.a != 255) return false;  // see-through faces show one another: each is drawn
    // A fan from the first point fills the outline because it is convex: 6 points make 4
    // triangles.
    for (size_t k = 2; k < outline_.size(); ++k) {
        faces_.push_back({{outline_[0], outline_[k - 1], outline_[k]}, drawn, Blend::opaque});
        add_item(outline_depth_, renderer.sorting_order, Item::Kind::face, &renderer, faces_.size() - 1);
    }
    return true;
}

// Needs screen_points_ of this same mesh. The radius is the distance on screen to the farthest
// vertex times the glow, and at least 3 pixels, so a distant object still shows a halo.
void SceneDrawer::collect_halo(const MeshRenderer& renderer, Vec3 position, Color tint) {
    Vec3 c = view_.to_screen(position);
    if (!view_.visible(c.z)) return;
    // The farthest point found by squared distances; only its own distance takes a hypot.
    Vec2 farthest;
    float farthest_squared = 0;
    for (const Vec3& p : screen_points_) {
        Vec2 d{p.x - c.x, p.y - c.y};
        float squared = d.x * d.x + d.y * d.y;
        if (squared <= farthest_squared) continue;
        farthest_squared = squared;
        farthest = d;
    }
    float reach = std::hypot(farthest.x, farthest.y);
    halos_.push_back({{c.x, c.y}, std::max(reach * renderer.glow, 3.0f), to_sdl(mean_color(*renderer.mesh, tint)), true});
}

void SceneDrawer::collect_line(const LineRenderer& line) {
    // draw_line subtracts one from the point count, so an empty line must never become an item.
    if (line.points.size() < 2) return;
    float depth = 0;
    for (Vec3 p : line.points) depth += view_.to_screen(p).z;
    // The whole line sorts at the mean depth of its points, so it lies entirely before or behind
    // another item.
    depth /= static_cast<float>(line.points.size());
    if (view_.visible(depth)) add_item(depth, line.sorting_order, Item::Kind::line, &line);
}

void SceneDrawer::collect_particles(const ParticleSystem& particles) {
    float depth = view_.to_screen(particles.transform().position()).z;
    if (view_.visible(depth)) add_item(depth, particles.sorting_order, Item::Kind::particles, &particles);
}

// Draws segment by segment, skipping any with an end out of view. The width changes by point
// index, not by length: from 2 to 1 over four segments, the second runs from 1.75 to 1.5 world
// units, each end then scaled to pixels at its own depth.
void SceneDrawer::draw_line(const LineRenderer& line) {
    const Material& material = line.material();
    Blend blend = blend_of(material);
    Color color = brighten(material.color, brightness_of(material));
    size_t segments = line.points.size() - 1;
    if (blend == Blend::add) batch_.flush();  // what came before lies under the light
    for (size_t i = 0; i < segments; ++i) {
        float t0 = static_cast<float>(i) / static_cast<float>(segments);
        float t1 = static_cast<float>(i + 1) / static_cast<float>(segments);
        Vec3 a = view_.to_screen(line.points[i]), b = view_.to_screen(line.points[i + 1]);
        if (!view_.visible(a.z) || !view_.visible(b.z)) continue;
        float wa = (line.start_width + (line.end_width - line.start_width) * t0) * view_.pixels_per_unit(a.z);
        float wb = (line.start_width + (line.end_width - line.start_width) * t1) * view_.pixels_per_unit(b.z);
        if (blend == Blend::add) {
            // What shines is a soft edge as wide as the line and a white-hot core a third as wide.
            Vec2 from = batch_.on_target({a.x, a.y}), to = batch_.on_target({b.x, b.y});
            light_.add_band(from, to, wa * 1.2f, wb * 1.2f, to_sdl(color), true);
            light_.add_band(from, to, wa * 0.3f, wb * 0.3f, to_sdl(lerp(color, Color::white(), 0.7f)), false);
            continue;
        }
        batch_.use(nullptr, blend);
        fill_band(batch_, {a.x, a.y}, {b.x, b.y}, wa, wb, to_sdl(color));
    }
}

void SceneDrawer::draw_particles(const ParticleSystem& particles) {
    const Material& material = particles.material();
    Color start = brighten(material.color, brightness_of(material));
    Blend blend = blend_of(material);
    bool light = blend == Blend::add;
    batch_.use(glow_, blend);
    if (light) batch_.flush();  // what came before lies under the light
    for (const ParticleSystem::Particle& p : particles.particles()) {
        Vec3 s = view_.to_screen(p.position);
        if (!view_.visible(s.z)) continue;
        // A particle without a lifetime counts as finished and takes the end size and colour.
        float t = p.lifetime > 0 ? std::clamp(p.age / p.lifetime, 0.0f, 1.0f) : 1.0f;
        // From size 1 to 0 at a quarter of its life and 20 pixels per unit, a particle is 15
        // pixels across and is drawn at 24, a radius of 12.
        float size = (particles.start_size + (particles.end_size - particles.start_size) * t) *
                     view_.pixels_per_unit(s.z);
        // The sprite fades to its rim, so it is drawn larger than the particle's nominal size.
        float drawn = std::max(size * 1.6f, 2.0f);
        // Only the start colour carries the shader's brightness; the end colour is used as given.
        SDL_Color color = to_sdl(lerp(start, particles.end_color, t));
        if (light) light_.add_disc(batch_.on_target({s.x, s.y}), drawn * 0.5f, color);
        else batch_.sprite({s.x, s.y}, drawn * 0.5f, color);
    }
}

}  // namespace astral
