#pragma once
// The pixels of a triangle as SDL's software renderer covers them, a row span at a time: vertices cut to
// whole pixels and doubled (one bit below the pixel, so that pixel centres, 2 x + 1, are whole numbers), a
// pixel in when its centre is inside or on a top or left edge. Each edge bounds the columns of a row by a
// quotient that moves by a fixed step from row to row, so the rows are walked in whole numbers, without a
// test per pixel.

#include <SDL.h>

#include <algorithm>
#include <cstdint>
#include <utility>

namespace astral {

/// A vertex in SDL's fixed point: whole pixels, doubled.
struct FixedPoint {
    int64_t x, y;
};

/// (b - a) × (p - a) for the point (x, y) in fixed point: SDL's edge function.
inline int64_t cross(const FixedPoint& a, const FixedPoint& b, int64_t x, int64_t y) {
    return (b.x - a.x) * (y - a.y) - (b.y - a.y) * (x - a.x);
}

/// n / d rounded down, for d > 0 and |n| below 2^53.
int64_t floor_div(int64_t n, int64_t d);

/// SDL's inside test for one edge of a triangle, from a to b, on the rows from `row` on: its edge function at
/// the pixel centre (2 x + 1, 2 row + 1), signed so that inside is positive, plus the top-left rule's bias,
/// must not be negative. The function is linear in x, so the test is `slope * x >= limit`, and `limit` grows
/// by `limit_step` from row to row.
struct EdgeTest {
    EdgeTest(const FixedPoint& a, const FixedPoint& b, bool clockwise, int row);

    int64_t slope, limit, limit_step;
};

/// An edge's bound on the columns, floor(-limit / |slope|), walked down the rows: it moves by a fixed
/// quotient and remainder. A bound from the left is its negation (x >= ceil(limit / slope)); one from the
/// right is it (x <= floor(limit / slope)).
class EdgeWalk {
public:
    EdgeWalk() = default;
    explicit EdgeWalk(const EdgeTest& edge);

    int64_t bound() const { return quotient_; }
    void next_row() {
        remainder_ += remainder_step_;
        int64_t carry = remainder_ >= divisor_;
        quotient_ += quotient_step_ + carry;
        remainder_ -= carry * divisor_;
    }

private:
    int64_t divisor_ = 1, quotient_ = 0, remainder_ = 0, quotient_step_ = 0, remainder_step_ = 0;
};

class TriangleRows {
public:
    explicit TriangleRows(const SDL_FPoint (&points)[3]);

    /// The vertices in fixed point; edge k faces vertex k.
    const FixedPoint& vertex(int k) const { return d_[k]; }
    /// The edge facing vertex k, for rows from `row` on.
    EdgeTest edge(int k, int row) const {
        return EdgeTest(d_[(k + 1) % 3], d_[(k + 2) % 3], clockwise_, row);
    }
    /// Twice the area, not signed (0: nothing is covered).
    int64_t area() const { return area_; }
    bool clockwise() const { return clockwise_; }

    /// Calls `fill(y, left, end)` with the covered columns [left, end) of each row y inside `clip`.
    template <class Fill>
    void for_each_row(const SDL_Rect& clip, Fill fill) const;

private:
    /// Rows [first, last) between two bounds, inside the columns [x0, x1); the walks end on row `last`.
    template <class Fill>
    static void walk_rows(EdgeWalk& from_left, EdgeWalk& from_right, int first, int last, int x0, int x1,
                          Fill& fill);

    FixedPoint d_[3];
    int64_t area_;
    bool clockwise_;
};

template <class Fill>
void TriangleRows::walk_rows(EdgeWalk& from_left, EdgeWalk& from_right, int first, int last, int x0, int x1,
                             Fill& fill) {
    EdgeWalk left_walk = from_left, right_walk = from_right;  // kept in registers along the rows
    for (int y = first; y < last; ++y) {
        int64_t left = std::max(int64_t{x0}, -left_walk.bound()),
                end = std::min(int64_t{x1}, right_walk.bound() + 1);
        if (left < end) fill(y, static_cast<int>(left), static_cast<int>(end));
        left_walk.next_row();
        right_walk.next_row();
    }
    from_left = left_walk;
    from_right = right_walk;
}

template <class Fill>
void TriangleRows::for_each_row(const SDL_Rect& clip, Fill fill) const {
    if (area_ == 0) return;
    const FixedPoint* d = d_;
    // The bounding box in whole pixels, [x0, x1) by [y0, y1), cut to the clip.
    auto pixel_of = [](int64_t fixed) { return static_cast<int>(fixed / 2); };
    int x0 = std::max(pixel_of(std::min({d[0].x, d[1].x, d[2].x})), clip.x);
    int x1 = std::min(pixel_of(std::max({d[0].x, d[1].x, d[2].x})), clip.x + clip.w);
    int y0 = std::max(pixel_of(std::min({d[0].y, d[1].y, d[2].y})), clip.y);
    int y1 = std::min(pixel_of(std::max({d[0].y, d[1].y, d[2].y})), clip.y + clip.h);
    if (x0 >= x1 || y0 >= y1) return;
    // Pixel centres lie on odd rows and vertices on even ones, so a row never passes through a vertex: above
    // the middle vertex only the long edge and the edge from the top vertex bound it, below only the long
    // edge and the edge to the bottom one.
    int top = 0, middle = 1, bottom = 2;
    if (d[middle].y < d[top].y) std::swap(top, middle);
    if (d[bottom].y < d[middle].y) std::swap(middle, bottom);
    if (d[middle].y < d[top].y) std::swap(top, middle);
    int middle_row = std::clamp(pixel_of(d[middle].y), y0, y1);
    EdgeTest long_edge = edge(middle, y0);
    EdgeWalk long_walk(long_edge);
    int long_row = y0;  // where long_walk is
    // The rows [first, last) between the long edge and `side`, walked from `first`.
    auto rows = [&](int first, int last, const EdgeTest& side) {
        if (first >= last || (side.slope > 0) == (long_edge.slope > 0) || side.slope == 0) return;
        if (long_row != first) long_walk = EdgeWalk(edge(middle, first));
        EdgeWalk side_walk(side);
        if (long_edge.slope > 0)
            walk_rows(long_walk, side_walk, first, last, x0, x1, fill);
        else
            walk_rows(side_walk, long_walk, first, last, x0, x1, fill);
        long_row = last;
    };
    rows(y0, middle_row, edge(bottom, y0));
    rows(middle_row, y1, edge(top, middle_row));
}

}  // namespace astral
