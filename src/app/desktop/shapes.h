#pragma once
// Smooth 2D shapes built from triangles: every outline gets a one-pixel fringe that fades to transparent, which
// reads as antialiasing with any renderer, the software one included.

#include <vector>

#include "app/desktop/geometry_batch.h"
#include "engine/render/camera.h"

namespace astral {

/// Outlines, counter-clockwise in screen space (Y up).
std::vector<Vec2> rect_outline(const PixelRect& rect);
std::vector<Vec2> rounded_rect_outline(const PixelRect& rect, float radius);
std::vector<Vec2> ellipse_outline(Vec2 center, Vec2 radii);

/// The part of a convex outline swept from `start_degrees` (0 = right, 90 = up) by `sweep_degrees` (negative:
/// clockwise) around `center`; the first point is the centre itself when the sweep is not whole.
std::vector<Vec2> radial_section(const std::vector<Vec2>& outline, Vec2 center, float start_degrees, float sweep_degrees);

/// A filled convex outline, with a fringe.
void fill_polygon(GeometryBatch& batch, const std::vector<Vec2>& outline, SDL_Color color);
/// A filled section from radial_section (its centre first, any sweep), with a fringe.
void fill_pie(GeometryBatch& batch, const std::vector<Vec2>& section, SDL_Color color);
/// A rectangle with round corners of `radius` pixels, snapped to whole pixels; the corners have a fringe.
void fill_rounded_rect(GeometryBatch& batch, const PixelRect& rect, float radius, SDL_Color color);
/// A ring (or an arc of one) between two ellipses of the same centre, with a fringe.
void fill_ring(GeometryBatch& batch, Vec2 center, Vec2 outer, Vec2 inner, float start_degrees, float sweep_degrees,
               SDL_Color color);
/// A straight band from a to b, `width_a` and `width_b` pixels wide, with a fringe; thinner than a pixel it fades.
void fill_band(GeometryBatch& batch, Vec2 a, Vec2 b, float width_a, float width_b, SDL_Color color);
/// A ring of `radius` pixels that fades from its centre line to both edges, `thickness` pixels across.
void fill_soft_ring(GeometryBatch& batch, Vec2 center, float radius, float thickness, SDL_Color color);
/// A band that fades from its centre line to both edges (the glow around a beam).
void fill_soft_band(GeometryBatch& batch, Vec2 a, Vec2 b, float width_a, float width_b, SDL_Color color);

}  // namespace astral
