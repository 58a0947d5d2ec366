/*
 * Turns rectangles, ellipses, pies, rings and bands into coloured triangles in a GeometryBatch.
 * The outline functions return loops of points, radial_section can cut such a loop down to a
 * sweep, and fill_polygon and fill_pie turn the results into triangles; the other fill functions
 * work out their own points. Edges fade because neighbouring vertices share a colour but differ in
 * alpha, which the renderer blends across each triangle. Nothing is kept between calls, and no
 * function here picks a texture or blend mode: the caller does that first with batch.use, as
 * ShipFeedback does.
 */
#include "app/desktop/shapes.h"

#include <algorithm>
#include <cmath>

#include "engine/math/mathf.h"

namespace astral {
namespace {

// The software renderer walks the whole bounding box of every triangle, so long slanted slivers cost far more
// than their area: shapes are cut so that no triangle's box is much larger than the triangle.

constexpr float kFringe = 1.0f;       ///< pixels over which an edge fades out
// In pixels: a slanted run of 100 becomes ceil(100 / 24) = 5 pieces of 20 each.
constexpr float kMaxSlantRun = 24.0f; ///< slanted edges and bands are cut into pieces this long

// Positive when b points to the left of a (Y up), zero when the two are parallel; the area sum and
// the ray intersection both rest on this sign.
float cross2(Vec2 a, Vec2 b) { return a.x * b.y - a.y * b.x; }

// A vector too short to have a direction gives zero instead of a division by almost nothing; the
// band functions test for that zero to skip bands whose ends coincide.
Vec2 normalized(Vec2 v) {
    float len = v.length();
    return len > 1e-6f ? v * (1 / len) : Vec2{};
}

// A full turn gets 0.9 segments per pixel of radius, within 16 to 128, and a sweep gets its share
// rounded up, at least 2. Radius 100 over 90 degrees: 90 * 90 / 360 = 22.5, so 23 segments; radius
// 10 is raised to 16 a turn, so 4.
int segments_for(float radius, float sweep_degrees) {
    int full = std::clamp(static_cast<int>(radius * 0.9f), 16, 128);
    return std::max(2, static_cast<int>(std::ceil(static_cast<float>(full) * std::abs(sweep_degrees) / 360.0f)));
}

// Keeps red, green and blue, so that a fade to this colour changes only the opacity and does not
// darken on the way.
SDL_Color transparent(SDL_Color c) { return {c.r, c.g, c.b, 0}; }

/// Outward offsets of a closed loop's corners, `kFringe` pixels from each edge (mitred, limited at sharp corners).
std::vector<Vec2> outward_offsets(const std::vector<Vec2>& loop) {
    // Twice the signed area of the loop. Only its sign is used, so callers may pass loops of
    // either turn, such as the clockwise sections of a negative sweep.
    float area = 0;
    size_t n = loop.size();
    for (size_t i = 0; i < n; ++i) area += cross2(loop[i], loop[(i + 1) % n]);
    float side = area >= 0 ? 1.0f : -1.0f;  // counter-clockwise loops have the outside on the right of each edge
    std::vector<Vec2> offsets(n);
    for (size_t i = 0; i < n; ++i) {
        Vec2 prev = normalized(loop[i] - loop[(i + n - 1) % n]);
        Vec2 next = normalized(loop[(i + 1) % n] - loop[i]);
        Vec2 n_prev{prev.y * side, -prev.x * side}, n_next{next.y * side, -next.x * side};
        Vec2 miter = normalized(n_prev + n_next);
        float cos_half = miter.x * n_next.x + miter.y * n_next.y;
        // Lengthens the offset so that it lies a full kFringe from both edges: at a square corner
        // cos_half is 0.707 and the length 1.41. The floor of 0.5 caps it at 2 pixels, which takes
        // effect where the corner is sharper than 60 degrees.
        float length = kFringe / std::max(cos_half, 0.5f);
        offsets[i] = miter * length;
    }
    return offsets;
}

/// Pieces a straight run from a to b is cut into: one when it is short or runs along an axis.
int pieces_for(Vec2 a, Vec2 b) {
    Vec2 d = b - a;
    // A strip along an axis already fills its bounding box, so cutting it would add vertices and
    // save nothing.
    if (std::abs(d.x) < 1.5f || std::abs(d.y) < 1.5f) return 1;
    return std::max(1, static_cast<int>(std::ceil(d.length() / kMaxSlantRun)));
}

/// The fading strip around a closed loop.
void add_fringe(GeometryBatch& batch, const std::vector<Vec2>& loop, SDL_Color color) {
    std::vector<Vec2> offsets = outward_offsets(loop);
    size_t n = loop.size();
    SDL_Color clear = transparent(color);
    for (size_t i = 0; i < n; ++i) {
        size_t j = (i + 1) % n;
        int pieces = pieces_for(loop[i], loop[j]);
        // Each edge adds its own vertices, but both edges at a corner use the same offset, so
        // their strips meet there without a gap.
        int in0 = batch.vertex(loop[i], color), out0 = batch.vertex(loop[i] + offsets[i], clear);
        for (int k = 1; k <= pieces; ++k) {
            float t = static_cast<float>(k) / static_cast<float>(pieces);
            Vec2 p = loop[i] + (loop[j] - loop[i]) * t;
            // The offset is interpolated along with the point, so the outer side stays one
            // straight line between the two corners' offsets however many pieces there are.
            Vec2 o = offsets[i] + (offsets[j] - offsets[i]) * t;
            int in1 = batch.vertex(p, color), out1 = batch.vertex(p + o, clear);
            batch.triangle(in0, in1, out1);
            batch.triangle(in0, out1, out0);
            in0 = in1;
            out0 = out1;
        }
    }
}

/// Triangles of a convex polygon between its left and right chains, bottom to top: each triangle spans one
/// step in height, so its box is hardly larger than itself.
void fill_convex(GeometryBatch& batch, const std::vector<Vec2>& poly, SDL_Color color) {
    size_t n = poly.size();
    // The polygon must be convex, in either turn, so that both chains only climb from bottom to
    // top. One whose points all share a height has bottom equal to top, and the loop below adds no
    // triangle.
    if (n < 3) return;
    size_t bottom = 0, top = 0;
    for (size_t i = 1; i < n; ++i) {
        if (poly[i].y < poly[bottom].y) bottom = i;
        if (poly[i].y > poly[top].y) top = i;
    }
    std::vector<int> index(n);
    for (size_t i = 0; i < n; ++i) index[i] = batch.vertex(poly[i], color);
    // One chain walks forward from the bottom, the other backward; both end at the top.
    size_t a = bottom, b = bottom;
    while (a != top || b != top) {
        size_t next_a = (a + 1) % n, next_b = (b + n - 1) % n;
        // Steps the chain whose next corner is lower, or the one that has not reached the top yet.
        // For a square 0 to 3 from the bottom left, bottom is 0 and top is 2: after a first
        // triangle without area come (1, 2, 0) and (0, 2, 3).
        bool advance_a = b == top || (a != top && poly[next_a].y <= poly[next_b].y);
        if (advance_a) {
            // When the step lands on the other chain's corner the two have met, and the triangle
            // would use one vertex twice.
            if (next_a != b) batch.triangle(index[a], index[next_a], index[b]);
            a = next_a;
        } else {
            if (next_b != a) batch.triangle(index[b], index[a], index[next_b]);
            b = next_b;
        }
    }
}

// The corners must follow each other round the quad, since it is split along the diagonal from a
// to c.
void fill_quad(GeometryBatch& batch, Vec2 a, Vec2 b, Vec2 c, Vec2 d, SDL_Color color) {
    int va = batch.vertex(a, color), vb = batch.vertex(b, color), vc = batch.vertex(c, color);
    int vd = batch.vertex(d, color);
    batch.triangle(va, vb, vc);
    batch.triangle(va, vc, vd);
}

/// Point where the ray from `center` along `direction` leaves the convex outline.
Vec2 ray_exit(const std::vector<Vec2>& outline, Vec2 center, Vec2 direction) {
    // Stays 0 if no edge is hit in front of the centre, and the centre itself is then returned.
    float best = 0;
    size_t n = outline.size();
    for (size_t i = 0; i < n; ++i) {
        Vec2 p = outline[i], edge = outline[(i + 1) % n] - p;
        float denom = cross2(direction, edge);
        if (std::abs(denom) < 1e-9f) continue;
        // Solves center + direction * t = p + edge * s. With the centre at (0, 0), direction (1,
        // 0) and an edge from (5, -1) to (5, 1), denom is 2, t is 10 / 2 = 5 and s is 1 / 2, so
        // the ray leaves at (5, 0).
        float t = cross2(p - center, edge) / denom;
        float s = cross2(p - center, direction) / denom;
        // The small slack on s keeps a ray aimed right at a corner from slipping between its two
        // edges through rounding.
        if (t > best && s >= -1e-4f && s <= 1 + 1e-4f) best = t;
    }
    return center + direction * best;
}

// The angle is the ellipse's parameter, not the direction seen from the centre, unless the radii
// are equal: with radii (2, 1), 45 degrees gives (1.41, 0.71), which is seen at about 27 degrees.
Vec2 on_ellipse(Vec2 center, Vec2 radii, float degrees) {
    float a = degrees * kDeg2Rad;
    return {center.x + std::cos(a) * radii.x, center.y + std::sin(a) * radii.y};
}

}  // namespace

std::vector<Vec2> rect_outline(const PixelRect& r) {
    return {{r.x, r.y}, {r.x + r.width, r.y}, {r.x + r.width, r.y + r.height}, {r.x, r.y + r.height}};
}

std::vector<Vec2> rounded_rect_outline(const PixelRect& r, float radius) {
    // No more than half the shorter side, or opposite corners would overlap: a 40 by 20 rectangle
    // asked for radius 30 gets 10.
    radius = std::clamp(radius, 0.0f, std::min(r.width, r.height) * 0.5f);
    if (radius < 0.5f) return rect_outline(r);
    int steps = std::max(2, segments_for(radius, 90));
    const Vec2 corners[4] = {{r.x + r.width - radius, r.y + radius},
                             {r.x + r.width - radius, r.y + r.height - radius},
                             {r.x + radius, r.y + r.height - radius},
                             {r.x + radius, r.y + radius}};
    // Corners run from the bottom right counter-clockwise, each arc starting at the angle where
    // the last one ended. The straight sides are simply the gaps between arcs; at the largest
    // radius a gap closes and the two arc ends coincide.
    const float starts[4] = {270, 0, 90, 180};
    std::vector<Vec2> out;
    for (int c = 0; c < 4; ++c) {
        for (int i = 0; i <= steps; ++i) {
            out.push_back(on_ellipse(corners[c], {radius, radius}, starts[c] + 90.0f * static_cast<float>(i) / static_cast<float>(steps)));
        }
    }
    return out;
}

std::vector<Vec2> ellipse_outline(Vec2 center, Vec2 radii) {
    int steps = segments_for(std::max(radii.x, radii.y), 360);
    std::vector<Vec2> out;
    // Stops one step short of 360 degrees, because users of the loop join the last point to the
    // first themselves.
    for (int i = 0; i < steps; ++i) out.push_back(on_ellipse(center, radii, 360.0f * static_cast<float>(i) / static_cast<float>(steps)));
    return out;
}

std::vector<Vec2> radial_section(const std::vector<Vec2>& outline, Vec2 center, float start, float sweep) {
    // A whole turn returns the outline without the centre in front; fill_pie can still split that
    // between its first and middle points, as the outline is convex.
    if (std::abs(sweep) >= 360.0f) return outline;
    std::vector<float> angles;
    float max_radius = 0;
    for (Vec2 p : outline) max_radius = std::max(max_radius, (p - center).length());
    int steps = segments_for(max_radius, sweep);
    for (int i = 0; i <= steps; ++i) angles.push_back(start + sweep * static_cast<float>(i) / static_cast<float>(steps));
    // Keep the outline's own corners inside the sweep, so that a rectangle's corners stay sharp.
    for (Vec2 p : outline) {
        float a = std::atan2(p.y - center.y, p.x - center.x) * kRad2Deg;
        float along = sweep > 0 ? a - start : start - a;
        // Brings the distance along the sweep into 0 to 360, whichever way atan2 wrapped. With
        // start 170 and sweep 40, a corner at -170 gives -340, then 20, and is added as 190.
        along = along - 360.0f * std::floor(along / 360.0f);
        if (along < std::abs(sweep)) angles.push_back(sweep > 0 ? start + along : start - along);
    }
    std::sort(angles.begin(), angles.end());
    // The points must follow the sweep, or the section's loop would cross itself; a clockwise
    // sweep therefore needs falling angles.
    if (sweep < 0) std::reverse(angles.begin(), angles.end());
    std::vector<Vec2> out{center};
    for (float a : angles) {
        float r = a * kDeg2Rad;
        out.push_back(ray_exit(outline, center, {std::cos(r), std::sin(r)}));
    }
    return out;
}

void fill_polygon(GeometryBatch& batch, const std::vector<Vec2>& outline, SDL_Color color) {
    if (outline.size() < 3 || color.a == 0) return;
    fill_convex(batch, outline, color);
    add_fringe(batch, outline, color);
}

void fill_pie(GeometryBatch& batch, const std::vector<Vec2>& section, SDL_Color color) {
    if (section.size() < 3 || color.a == 0) return;
    // A section wider than a half turn is not convex: fill it as two halves that share the middle ray.
    size_t middle = section.size() / 2;
    // Up to four points means the centre and two arc steps, and with at least 16 segments to a
    // turn that is a sweep of 45 degrees or less, which is convex already.
    if (section.size() > 4) {
        std::vector<Vec2> first(section.begin(), section.begin() + static_cast<std::ptrdiff_t>(middle) + 1);
        std::vector<Vec2> second{section[0]};
        second.insert(second.end(), section.begin() + static_cast<std::ptrdiff_t>(middle), section.end());
        fill_convex(batch, first, color);
        fill_convex(batch, second, color);
    } else {
        fill_convex(batch, section, color);
    }
    add_fringe(batch, section, color);
}

void fill_rounded_rect(GeometryBatch& batch, const PixelRect& r, float radius, SDL_Color color) {
    if (r.width <= 0 || r.height <= 0 || color.a == 0) return;
    // Snapped to whole pixels, the straight edges need no fringe and the body is three plain fills.
    float x0 = std::round(r.x), y0 = std::round(r.y);
    // Rounds the far edge rather than the size, so rectangles that share an edge still share it
    // afterwards: x 10.4 and width 20.3 cover 10 to 31.
    float x3 = std::round(r.x + r.width), y3 = std::round(r.y + r.height);
    radius = std::round(std::clamp(radius, 0.0f, std::min(x3 - x0, y3 - y0) * 0.5f));
    float x1 = x0 + radius, x2 = x3 - radius, y1 = y0 + radius, y2 = y3 - radius;
    batch.fill_rect(x1, y0, x2 - x1, y3 - y0, color);
    // With radius 0 the first fill already spans the whole rectangle.
    if (radius < 1) return;
    batch.fill_rect(x0, y1, radius, y2 - y1, color);
    batch.fill_rect(x2, y1, radius, y2 - y1, color);
    const Vec2 centres[4] = {{x2, y1}, {x2, y2}, {x1, y2}, {x1, y1}};
    const float starts[4] = {270, 0, 90, 180};
    int steps = segments_for(radius, 90);
    SDL_Color clear = transparent(color);
    for (int c = 0; c < 4; ++c) {
        int hub = batch.vertex(centres[c], color);
        // -1 marks that no earlier spoke exists, so the first pass only records its vertices; each
        // later one adds a wedge and two fringe triangles.
        int prev_in = -1, prev_out = -1;
        for (int i = 0; i <= steps; ++i) {
            float a = (starts[c] + 90.0f * static_cast<float>(i) / static_cast<float>(steps)) * kDeg2Rad;
            Vec2 dir{std::cos(a), std::sin(a)};
            int in = batch.vertex(centres[c] + dir * radius, color);
            int out = batch.vertex(centres[c] + dir * (radius + kFringe), clear);
            if (prev_in >= 0) {
                batch.triangle(hub, prev_in, in);
                batch.triangle(prev_in, in, out);
                batch.triangle(prev_in, out, prev_out);
            }
            prev_in = in;
            prev_out = out;
        }
    }
}

void fill_ring(GeometryBatch& batch, Vec2 center, Vec2 outer, Vec2 inner, float start, float sweep, SDL_Color color) {
    if (color.a == 0 || sweep == 0) return;
    bool whole = std::abs(sweep) >= 360.0f;
    int steps = segments_for(std::max(outer.x, outer.y), sweep);
    // An arc needs a point at both ends, while a whole ring wraps to its first: 23 steps give 24
    // points for an arc but 23 for a ring.
    int points = whole ? steps : steps + 1;
    std::vector<Vec2> outer_arc, inner_arc;
    for (int i = 0; i < points; ++i) {
        float a = start + sweep * static_cast<float>(i) / static_cast<float>(steps);
        outer_arc.push_back(on_ellipse(center, outer, a));
        inner_arc.push_back(on_ellipse(center, inner, a));
    }
    size_t n = static_cast<size_t>(points);
    for (size_t i = 0; i + 1 < n || (whole && i < n); ++i) {
        size_t j = (i + 1) % n;
        fill_quad(batch, outer_arc[i], outer_arc[j], inner_arc[j], inner_arc[i], color);
    }
    if (whole) {
        // Two closed loops, the inner one turned round so that its outside is the hole.
        add_fringe(batch, outer_arc, color);
        add_fringe(batch, std::vector<Vec2>(inner_arc.rbegin(), inner_arc.rend()), color);
    } else {
        // Out along the outer arc and back along the inner one, so the two cut ends of the arc get
        // a fringe too.
        std::vector<Vec2> loop = outer_arc;
        loop.insert(loop.end(), inner_arc.rbegin(), inner_arc.rend());
        add_fringe(batch, loop, color);
    }
}

void fill_band(GeometryBatch& batch, Vec2 a, Vec2 b, float width_a, float width_b, SDL_Color color) {
    Vec2 along = normalized(b - a);
    if (along == Vec2{} || color.a == 0) return;
    // Below a pixel a band keeps one pixel of width and gives up opacity instead.
    float thinnest = std::min(width_a, width_b);
    if (thinnest < 1.0f) {
        // Width 0.5 at alpha 200 is drawn 1 pixel wide at alpha 100; the factor never falls below
        // 0.15, which keeps hairlines from vanishing too early.
        color.a = static_cast<Uint8>(static_cast<float>(color.a) * std::max(thinnest, 0.15f));
        width_a = std::max(width_a, 1.0f);
        width_b = std::max(width_b, 1.0f);
    }
    // A quarter turn to the left of the direction from a to b.
    Vec2 side{-along.y, along.x};
    int pieces = pieces_for(a, b);
    SDL_Color clear = transparent(color);
    // Core, then a fading edge on each side, cut along the length.
    for (int k = 0; k < pieces; ++k) {
        float t0 = static_cast<float>(k) / static_cast<float>(pieces), t1 = static_cast<float>(k + 1) / static_cast<float>(pieces);
        Vec2 p0 = a + (b - a) * t0, p1 = a + (b - a) * t1;
        // Half widths at both ends of the piece, so a taper runs on smoothly: from 10 to 2 wide,
        // the middle is 6 wide and h is 3.
        float h0 = (width_a + (width_b - width_a) * t0) * 0.5f, h1 = (width_a + (width_b - width_a) * t1) * 0.5f;
        fill_quad(batch, p0 - side * h0, p1 - side * h1, p1 + side * h1, p0 + side * h0, color);
        // Only the two long sides fade; the ends at a and b are cut square.
        for (float s : {-1.0f, 1.0f}) {
            int i0 = batch.vertex(p0 + side * (h0 * s), color), i1 = batch.vertex(p1 + side * (h1 * s), color);
            int o0 = batch.vertex(p0 + side * ((h0 + kFringe) * s), clear), o1 = batch.vertex(p1 + side * ((h1 + kFringe) * s), clear);
            batch.triangle(i0, i1, o1);
            batch.triangle(i0, o1, o0);
        }
    }
}

// The widths here include the whole fade, with no extra fringe outside and no minimum.
// ShipFeedback lays such bands along the sides of the play area, so half of each width reaches
// inward.
void fill_soft_band(GeometryBatch& batch, Vec2 a, Vec2 b, float width_a, float width_b, SDL_Color color) {
    Vec2 along = normalized(b - a);
    if (along == Vec2{} || color.a == 0) return;
    Vec2 side{-along.y, along.x};
    SDL_Color clear = transparent(color);
    int pieces = pieces_for(a, b);
    for (int k = 0; k < pieces; ++k) {
        float t0 = static_cast<float>(k) / static_cast<float>(pieces), t1 = static_cast<float>(k + 1) / static_cast<float>(pieces);
        Vec2 p0 = a + (b - a) * t0, p1 = a + (b - a) * t1;
        float h0 = (width_a + (width_b - width_a) * t0) * 0.5f, h1 = (width_a + (width_b - width_a) * t1) * 0.5f;
        // Each end of a piece has three vertices, clear, full and clear, which makes two strips
        // that meet on the centre line.
        int a0 = batch.vertex(p0 - side * h0, clear), a1 = batch.vertex(p0, color), a2 = batch.vertex(p0 + side * h0, clear);
        int b0 = batch.vertex(p1 - side * h1, clear), b1 = batch.vertex(p1, color), b2 = batch.vertex(p1 + side * h1, clear);
        batch.triangle(a0, b0, b1);
        batch.triangle(a0, b1, a1);
        batch.triangle(a1, b1, b2);
        batch.triangle(a1, b2, a2);
    }
}

void fill_soft_ring(GeometryBatch& batch, Vec2 center, float radius, float thickness, SDL_Color color) {
    if (color.a == 0 || radius <= 0 || thickness <= 0) return;
    SDL_Color clear = transparent(color);
    // A thickness above twice the radius would make the inner radius negative and turn the ring
    // inside out, so it stops at the centre.
    float inner = std::max(radius - thickness * 0.5f, 0.0f), outer = radius + thickness * 0.5f;
    int steps = segments_for(outer, 360);
    // All three circles use the same angles, with the step count taken from the largest, so their
    // points line up; i = steps comes back round to the first point.
    auto at = [&](float r, int i) { return on_ellipse(center, {r, r}, 360.0f * static_cast<float>(i) / static_cast<float>(steps)); };
    for (int i = 0; i < steps; ++i) {
        int a0 = batch.vertex(at(inner, i), clear), a1 = batch.vertex(at(radius, i), color), a2 = batch.vertex(at(outer, i), clear);
        int b0 = batch.vertex(at(inner, i + 1), clear), b1 = batch.vertex(at(radius, i + 1), color);
        int b2 = batch.vertex(at(outer, i + 1), clear);
        batch.triangle(a0, b0, b1);
        batch.triangle(a0, b1, a1);
        batch.triangle(a1, b1, b2);
        batch.triangle(a1, b2, a2);
    }
}

}  // namespace astral
