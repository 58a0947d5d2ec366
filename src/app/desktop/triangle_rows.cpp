#include "app/desktop/triangle_rows.h"

namespace astral {
namespace {

/// A vertex as SDL's software renderer takes it: cut to a whole pixel, then doubled. Far-off points are
/// pulled in first, where nothing they cover can show.
FixedPoint fixed_point(SDL_FPoint p) {
    constexpr float kFar = 1 << 20;
    return {int64_t{static_cast<int>(std::clamp(p.x, -kFar, kFar))} * 2,
            int64_t{static_cast<int>(std::clamp(p.y, -kFar, kFar))} * 2};
}

/// SDL's top-left rule: pixels whose centre lies on this edge belong to the triangle.
bool top_left(const FixedPoint& a, const FixedPoint& b, bool clockwise) {
    if (clockwise) return (a.y == b.y && a.x < b.x) || b.y < a.y;
    return (a.y == b.y && b.x < a.x) || a.y < b.y;
}

}  // namespace

int64_t floor_div(int64_t n, int64_t d) {
    // A floating-point quotient, then put right in whole numbers: cheaper than an integer division.
    auto q = static_cast<int64_t>(static_cast<double>(n) / static_cast<double>(d));
    int64_t r = n - q * d;
    if (r < 0) return q - 1;
    return r >= d ? q + 1 : q;
}

EdgeTest::EdgeTest(const FixedPoint& a, const FixedPoint& b, bool clockwise, int row) {
    int64_t sign = clockwise ? 1 : -1;
    int64_t bias = top_left(a, b, clockwise) ? 0 : -1;
    slope = -2 * sign * (b.y - a.y);
    limit = -(sign * cross(a, b, 1, 2 * int64_t{row} + 1) + bias);
    limit_step = -2 * sign * (b.x - a.x);
}

EdgeWalk::EdgeWalk(const EdgeTest& edge) : divisor_(edge.slope > 0 ? edge.slope : -edge.slope) {
    quotient_ = floor_div(-edge.limit, divisor_);
    remainder_ = -edge.limit - quotient_ * divisor_;
    quotient_step_ = floor_div(-edge.limit_step, divisor_);
    remainder_step_ = -edge.limit_step - quotient_step_ * divisor_;
}

TriangleRows::TriangleRows(const SDL_FPoint (&points)[3])
    : d_{fixed_point(points[0]), fixed_point(points[1]), fixed_point(points[2])} {
    int64_t signed_area = cross(d_[0], d_[1], d_[2].x, d_[2].y);
    area_ = signed_area < 0 ? -signed_area : signed_area;
    clockwise_ = signed_area > 0;
}

}  // namespace astral
