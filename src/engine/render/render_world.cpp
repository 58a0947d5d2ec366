/*
 * Fills a fixed table of four shaders at construction and finds them by exact name, while the main
 * camera is looked up by its tag on each call and not kept.
 */
#include "engine/render/render_world.h"

#include "engine/core/world.h"
#include "engine/render/camera.h"

namespace astral {

RenderWorld::RenderWorld(World& world) : world_(world) {
    auto add = [this](std::string name, bool additive, float brightness, bool lit) {
        // Each shader has its own allocation, so pointers given to materials stay valid when the
        // vector grows.
        shaders_.push_back(std::make_unique<Shader>(Shader{std::move(name), additive, brightness, lit}));
    };
    add("Standard", false, 1.0f, true);
    add("Unlit", false, 1.0f, false);
    add("FX/Flare", true, 2.0f, false);
    add("FX/Additive", true, 1.0f, false);
}

const Shader* RenderWorld::find_shader(std::string_view name) const {
    for (const auto& shader : shaders_) {
        if (shader->name == name) return shader.get();
    }
    return nullptr;
}

Camera* RenderWorld::main_camera() const {
    GameObject* object = world_.find_with_tag("MainCamera");
    return object ? object->get_component<Camera>() : nullptr;
}

}  // namespace astral
