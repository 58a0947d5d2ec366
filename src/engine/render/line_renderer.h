#pragma once

#include <array>

#include "engine/render/renderer.h"

namespace astral {

/// A straight line of two world-space points with a start and end width.
class LineRenderer : public Renderer {
    ASTRAL_COMPONENT(LineRenderer, Renderer)
public:
    std::vector<Vec3> points{Vec3{}, Vec3{0, 0, 1}};
    float start_width = 0.1f;
    float end_width = 0.1f;

    void set_position(size_t index, Vec3 p);
    Vec3 get_position(size_t index) const { return index < points.size() ? points[index] : Vec3{}; }
    void set_width(float start, float end) {
        start_width = start;
        end_width = end;
    }
};

}  // namespace astral
