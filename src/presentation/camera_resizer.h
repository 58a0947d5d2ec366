#pragma once

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/core/type_info.h"
#include "engine/render/camera.h"

namespace astral {

/// A screen resolution: width and height in pixels, refresh rate in hertz (0 when unknown).
struct ScreenResolution {
    int width = 0;
    int height = 0;
    int refreshRate = 0;
};

/// Keeps the camera's view at a fixed aspect ratio: the largest centred rectangle, with black bars around it.
/// Refits when the screen enters or leaves full screen or changes its size.
class CameraResizer : public Component {
    ASTRAL_COMPONENT(CameraResizer, Component)
public:
    int DefaultHeight = 0;
    int DefaultWidth = 0;
    Ref<::astral::Camera> MainCamera;

protected:
    void start() override;
    void update() override;

private:
    void OnResize(int width, int height);
    void OnResize(ScreenResolution windowRes);

    bool IsFullScreen = false;
    int FittedWidth = 0;  ///< the screen size of the last fit
    int FittedHeight = 0;
};

}  // namespace astral
