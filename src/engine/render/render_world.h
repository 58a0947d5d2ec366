#pragma once
// Render state of a world: the screen, the built-in shaders and the main camera.

#include <memory>
#include <string>
#include <utility>
#include <string_view>
#include <vector>

#include "engine/render/shader.h"

namespace astral {

class World;
class Camera;

struct Screen {
    int width = 540;
    int height = 960;
    bool full_screen = false;
};

class RenderWorld {
public:
    explicit RenderWorld(World& world);

    Screen& screen() { return screen_; }
    const Screen& screen() const { return screen_; }
    /// A built-in shader by name ("Standard", "Unlit", "FX/Flare", ...), or nullptr.
    const Shader* find_shader(std::string_view name) const;
    /// The active camera on the object tagged "MainCamera", or nullptr.
    Camera* main_camera() const;
    /// Asks the front end to clear the whole screen (colour and depth) before its next frame.
    void clear_screen() { clear_requested_ = true; }
    bool take_clear_request() { return std::exchange(clear_requested_, false); }

private:
    World& world_;
    Screen screen_;
    std::vector<std::unique_ptr<Shader>> shaders_;
    bool clear_requested_ = false;
};

}  // namespace astral
