#pragma once
// What the ship's own state shows on screen, read from the scene each frame and kept only here: a hit (its
// health fell) gives a brief red flash at the edges of the play area and a small shake of the drawn scene; the
// immune period after a respawn shows as a bubble around the ship. Nothing of it reaches the simulation.

#include <SDL.h>

#include "app/desktop/geometry_batch.h"
#include "engine/render/camera.h"

namespace astral {

class World;

class ShipFeedback {
public:
    /// Reads the ship's health, immunity and place for this frame.
    void observe(World& world);
    /// Pixels the scene is drawn off its place this frame (scaled to the play area's height).
    Vec2 shake_offset(const PixelRect& play_area) const;
    /// The ship's place on screen, while it is in play (else an empty rectangle).
    PixelRect screen_rect(const Camera& camera) const;
    /// The bubble around an immune ship, with `glow` (the soft round sprite).
    void draw_bubble(GeometryBatch& batch, SDL_Texture* glow, const Camera& camera) const;
    /// The hit flash over the play area.
    void draw_flash(GeometryBatch& batch, const PixelRect& play_area) const;

private:
    /// 1 at a hit, falling to 0 over the flash's time.
    float hit_strength() const;

    int last_health_ = -1;
    float now_ = 0;
    float hit_time_ = -1e9f;
    bool immune_ = false;
    bool in_play_ = false;
    Vec3 ship_position_;
};

}  // namespace astral
