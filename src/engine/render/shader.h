#pragma once

#include <string>

#include "engine/math/vec.h"

namespace astral {

/// How a material is drawn. Shaders are built in and found by name (RenderWorld::find_shader).
struct Shader {
    std::string name;
    bool additive = false;   ///< adds light instead of covering ("FX/Flare")
    float brightness = 1.0f; ///< colour multiplier
    bool lit = true;         ///< flat shading by face orientation
};

/// A renderer's own material instance: changing it affects that renderer only.
struct Material {
    Color color = Color::white();
    const Shader* shader = nullptr;
};

}  // namespace astral
