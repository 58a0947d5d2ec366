#pragma once
// A built-in scene for measuring and checking the drawing: the scrolling backdrop, 2,000 flat-shaded triangles
// that turn, 2,000 glowing bullets, 300 live particles with an explosion's flash and shockwave twice a second,
// glowing lines and a full user interface (texts, filled rings, buttons, a slider, an input field).

namespace astral {

class World;

/// Builds the scene into the world, the main camera and the canvas included.
void build_bench_scene(World& world);

}  // namespace astral
