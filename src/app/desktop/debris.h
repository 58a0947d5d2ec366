#pragma once
// The debris of an explosion: shards thrown out from where something died, tumbling and slowing as they cool
// from the blast's colour to a dark ember and shrink away, as many as the particle system's `debris` and as
// large and far-flung as its `flash`. Drawing only: the shards come from a generator of their own, seeded
// from the exploding object, so the game's random draws are untouched and a replay or a screenshot shows the
// same shards.

#include <SDL.h>

#include <vector>

#include "engine/math/vec.h"

namespace astral {

class Camera;
class ParticleSystem;

/// One opaque shard on screen (screen pixels, origin bottom-left).
struct Shard {
    Vec2 points[3];
    SDL_Color color;
};

/// Seconds the longest-lived shard flies.
constexpr float kDebrisSeconds = 1.2f;

/// Adds the shards of `particles` at its age to `out` (none before it plays, none once they are gone).
void collect_debris(const ParticleSystem& particles, const Camera& camera, std::vector<Shard>& out);

}  // namespace astral
