#pragma once
// What is drawn: renderers hold it, the front end draws it, the headless runner ignores it.

#include "engine/core/component.h"
#include "engine/core/type_info.h"
#include "engine/render/mesh.h"
#include "engine/render/shader.h"

namespace astral {

/// Base of everything with a material (meshes, lines, particles).
class Renderer : public Component {
    ASTRAL_COMPONENT(Renderer, Component)
public:
    /// Initial material colour and shader name, from content; copied into the material at awake.
    Color color = Color::white();
    std::string shader = "Standard";
    int sorting_order = 0;  ///< drawn later (on top) when higher, at equal depth
    /// A soft additive halo in the renderer's colour, this many times the drawn size across (0: none).
    float glow = 0;

    /// This renderer's own material instance.
    Material& material() { return material_; }
    const Material& material() const { return material_; }

protected:
    void awake() override;

private:
    Material material_;
};

class MeshRenderer : public Renderer {
    ASTRAL_COMPONENT(MeshRenderer, Renderer)
public:
    const Mesh* mesh = nullptr;
};

}  // namespace astral
