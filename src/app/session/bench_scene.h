#pragma once
// A built-in scene for measuring and checking the drawing: 2,000 flat-shaded triangles that turn, 300 live
// particles, glowing lines and a full user interface (texts, filled rings, buttons, a slider, an input field).

namespace astral {

class World;

/// Builds the scene into the world, the main camera and the canvas included.
void build_bench_scene(World& world);

}  // namespace astral
