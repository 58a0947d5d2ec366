#pragma once
// Draws the scene through a camera on the CPU: mesh triangles projected with the camera, flat-shaded by their
// facing, and sorted back to front with the lines and particle systems (painter's order: farther first, then the
// lower sorting order at equal depth). Additive shaders ("FX/Flare", "FX/Additive") add light.

#include <SDL.h>

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "app/desktop/debris.h"
#include "app/desktop/geometry_batch.h"
#include "app/desktop/halo_sprites.h"
#include "app/desktop/light_layer.h"
#include "app/desktop/mesh_outline.h"
#include "app/desktop/screen_projection.h"
#include "engine/math/vec.h"

namespace astral {

class World;
class Camera;
class MeshRenderer;
class LineRenderer;
class ParticleSystem;
class Mesh;

class SceneDrawer {
public:
    /// `glow` is the soft round sprite of particles and beam ends.
    SceneDrawer(SDL_Renderer* renderer, GeometryBatch& batch, SDL_Texture* glow)
        : batch_(batch), glow_(glow), light_(renderer, batch.canvas()) {}

    /// Draws every active renderer seen by the camera inside its pixel rectangle.
    void draw(World& world, const Camera& camera);

private:
    struct Face {
        Vec2 points[3];
        SDL_Color color;
        Blend blend;
    };
    struct Halo {
        Vec2 center;
        float radius;
        SDL_Color color;
        bool steady;  ///< keeps its size and colour from frame to frame (a bullet's, not a fading flash's)
    };
    struct Shockwave {
        Vec2 center;
        float radius, thickness;
        SDL_Color color;
    };
    struct Item {
        uint64_t order;  ///< the painter's order: farther first, then the lower sorting order
        enum class Kind { face, line, particles } kind;
        const void* source;
        size_t face;
    };

    void add_item(float depth, int sorting_order, Item::Kind kind, const void* source, size_t face = 0);
    void collect_mesh(const MeshRenderer& renderer);
    /// The outline on screen of the convex mesh being collected, and whether its faces toward the camera, or
    /// those away from it, cover all of it (both false when part of it is out of the camera's depth).
    void measure_outline(const Mesh& mesh, bool& front_covers, bool& back_covers);
    /// A face of a convex mesh whose outward normal points away from the camera (hidden behind the faces toward it).
    bool turned_away(Vec3 outward, Vec3 on_face) const;
    /// A flat-coloured, opaque mesh as its measured outline; false (nothing collected) when it is see-through.
    bool collect_outline(const MeshRenderer& renderer, Color tint);
    /// The glow around the mesh being collected, whose centre is at `position`.
    void collect_halo(const MeshRenderer& renderer, Vec3 position, Color tint);
    void collect_line(const LineRenderer& line);
    void collect_particles(const ParticleSystem& particles);
    void draw_line(const LineRenderer& line);
    void draw_particles(const ParticleSystem& particles);
    void collect_impact(const ParticleSystem& particles);
    /// The explosion's debris, as opaque faces at its depth.
    void collect_shards(const ParticleSystem& particles, const Camera& camera);
    /// Drawn by adding light (gathered in the light layer or added by the renderer).
    bool additive(const Item& item) const;
    /// The halos and shockwaves over everything, then all gathered light.
    void draw_light();
    /// Counts the halo into its cell; true when that cell has as many as show already (a dense volley).
    bool piled_up(const Halo& halo, int diameter);

    GeometryBatch& batch_;
    ScreenProjection view_;       ///< the camera's, read once a frame
    ConvexShapes convex_shapes_;  ///< of this frame's meshes
    SDL_Texture* glow_;
    HaloSprites halo_sprites_;
    LightLayer light_;
    std::vector<Face> faces_;
    std::vector<Item> items_;
    std::vector<Halo> halos_;
    std::unordered_map<uint64_t, int> halo_cells_;  ///< halos drawn per cell, this frame
    std::vector<Shockwave> shockwaves_;
    std::vector<Shard> shards_;
    std::vector<const LineRenderer*> lines_;                 ///< draw()'s buffers
    std::vector<const ParticleSystem*> particle_systems_;
    std::vector<Vec3> world_points_, screen_points_, normals_;  ///< of the mesh being collected
    std::vector<Vec2> outline_, hull_scratch_;
    float outline_depth_ = 0;  ///< the mean depth of the outlined mesh's vertices
};

}  // namespace astral
