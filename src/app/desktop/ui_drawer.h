#pragma once
// Draws the user interface over the scene, element by element in draw order (depth first, later siblings on
// top): images with their shapes and fills, texts, sliders and input fields. Buttons tint the image on their
// object while pressed and brighten under the mouse; the button or slider that keys and the pad act on has a
// ring of the focus colour around it; on-screen buttons light up under a finger. Popup texts are drawn off the
// places that must stay clear (the ship, the score): moved up or down past them, as drawn only.

#include <SDL.h>

#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/desktop/geometry_batch.h"
#include "app/desktop/text_cache.h"
#include "engine/render/camera.h"

namespace astral {

class World;
class UiElement;
class Image;
class Text;
class Slider;
class InputField;

class UiDrawer {
public:
    UiDrawer(SDL_Renderer* renderer, GeometryBatch& batch, TextCache& text) : renderer_(renderer), batch_(batch), text_(text) {}

    /// Draws every active UI element, clipped to `clip` (the camera's pixel rectangle).
    void draw(World& world, const PixelRect& clip, float screen_height);
    /// Screen rectangles that popup texts keep off from the next draw on.
    void set_keep_clear(std::vector<PixelRect> rects) { keep_clear_ = std::move(rects); }
    /// The mouse pointer's place in screen pixels while it is over the window without a button held, if any.
    void set_hover(std::optional<Vec2> point) { hover_ = point; }

private:
    void draw_image(World& world, const Image& image);
    void draw_text(const Text& text, float alpha_scale);
    /// A string in a rectangle: aligned (0 left, 1 centre, 2 right), centred vertically, with a soft shadow;
    /// returns the left edge of the drawn string.
    float draw_string(const std::string& text, const PixelRect& rect, int pixel_size, bool bold, int align, Color color);
    void draw_slider(World& world, const Slider& slider);
    void draw_input_field(World& world, const InputField& field);
    void set_clip(const PixelRect* rect);
    /// The ring around the element that has the keyboard and pad focus.
    void draw_focus_ring(const UiElement& element);
    float scale_of(const UiElement& element) const;
    /// A popup's rectangle moved off the rectangles to keep clear, by the shorter way that stays on screen.
    PixelRect keep_off(PixelRect rect, float text_width) const;

    SDL_Renderer* renderer_;
    GeometryBatch& batch_;
    TextCache& text_;
    float screen_height_ = 0;
    PixelRect clip_;
    std::optional<Vec2> hover_;
    const UiElement* hovered_ = nullptr;  ///< the button under the mouse this frame
    const UiElement* focus_ = nullptr;    ///< the element with the keyboard and pad focus this frame
    std::set<const Text*> placeholders_;  ///< labels that show an empty field's placeholder this frame
    std::vector<PixelRect> keep_clear_;   ///< where popup texts must not be drawn
};

}  // namespace astral
