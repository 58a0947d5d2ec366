#pragma once
// Draws one frame of a world with an SDL renderer: the scrolling backdrop over the whole screen (or black, and
// the main camera's pixel rectangle in its background colour, for a scene without one), the scene through the
// camera inside that rectangle with the ship's hit and shield feedback, then the UI on top. Needs no window: tests draw into a surface.

#include <SDL.h>

#include <memory>
#include <optional>
#include <vector>

#include "engine/math/vec.h"
#include "engine/render/camera.h"

namespace astral {

class World;
class GeometryBatch;
class TextCache;
class SceneDrawer;
class BackdropDrawer;
class ShipFeedback;
class UiDrawer;
class SoftwareCanvas;

class FrameDrawer {
public:
    /// TTF_Init must have run; the renderer must outlive the drawer. `software_target` is the surface a
    /// software renderer made for a surface draws on (null: a window's renderer).
    explicit FrameDrawer(SDL_Renderer* renderer, SDL_Surface* software_target = nullptr);
    ~FrameDrawer();
    FrameDrawer(const FrameDrawer&) = delete;
    FrameDrawer& operator=(const FrameDrawer&) = delete;

    /// A DejaVu font was found (texts are drawn).
    bool has_font() const;
    /// Draws the world's current state over the whole render target, which is the world's screen in size.
    void draw(World& world);
    /// The mouse pointer over the window (screen pixels, no button held), for the buttons' hover look.
    void set_hover(std::optional<Vec2> point);
    /// Triangles drawn since the last call (for the benchmark).
    int take_triangle_count();

private:
    /// Where popup texts must not sit: the ship in play and the score label.
    std::vector<PixelRect> places_to_keep_clear(World& world, const Camera* camera) const;

    SDL_Renderer* renderer_;
    SDL_Texture* glow_ = nullptr;
    std::unique_ptr<SoftwareCanvas> canvas_;  ///< null unless SDL's software renderer draws the frame
    std::unique_ptr<GeometryBatch> batch_;
    std::unique_ptr<TextCache> text_;
    std::unique_ptr<BackdropDrawer> backdrop_;
    std::unique_ptr<SceneDrawer> scene_;
    std::unique_ptr<ShipFeedback> ship_;
    std::unique_ptr<UiDrawer> ui_;
};

}  // namespace astral
