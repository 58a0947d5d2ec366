#pragma once
// UI elements live under the screen-overlay canvas. An element's world position is its pivot point in screen
// pixels (origin bottom-left, Y up); its size is in canvas units, scaled by the canvas. An element tells the
// UI system when it comes into play or leaves it (created, destroyed, activated, deactivated, enabled,
// disabled), so that the hit test keeps its element list until then: a kind of element that overrides
// on_enable or on_disable calls this one's too.

#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/core/type_info.h"
#include "engine/render/camera.h"
#include "engine/math/vec.h"

namespace astral {

class UiElement : public Component {
    ASTRAL_COMPONENT(UiElement, Component)
public:
    Vec2 size{100, 30};
    Vec2 pivot{0.5f, 0.5f};
    bool raycast_target = true;

    /// The element's rectangle in screen pixels.
    PixelRect screen_rect() const;
    /// Whether a screen point lies on the part of the element that touches reach (the hit test's shape): its
    /// rectangle, unless a kind of element says otherwise.
    virtual bool hit(Vec2 screen) const;

protected:
    void on_enable() override;
    void on_disable() override;
};

/// One operation to call by name on a component (a button's click, a slider's change).
struct UiAction {
    ASTRAL_RECORD(UiAction)
    Ref<Component> target;
    std::string operation;

    /// Calls the operation; an unknown one is logged as an error.
    void invoke(World& world) const;
};

void invoke_all(World& world, const std::vector<UiAction>& actions);

}  // namespace astral
