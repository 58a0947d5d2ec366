/*
 * Registers the renderers' fields and, at awake, turns the colour and shader name from content
 * into the renderer's material.
 */
#include "engine/render/renderer.h"

#include "engine/core/world.h"
#include "engine/render/render_world.h"

namespace astral {

ASTRAL_DEFINE_COMPONENT(Renderer, ASTRAL_FIELD(color), ASTRAL_FIELD(shader), ASTRAL_FIELD(sorting_order),
                        ASTRAL_FIELD(glow));
ASTRAL_DEFINE_COMPONENT(MeshRenderer, ASTRAL_FIELD(mesh));

void Renderer::awake() {
    material_.color = color;
    material_.shader = world().render().find_shader(shader);
    // An unknown name is logged and falls back to the plain lit shader.
    if (!material_.shader) {
        world().log().error("Unknown shader '" + shader + "' on object '" + object().path() + "'.");
        material_.shader = world().render().find_shader("Standard");
    }
}

}  // namespace astral
