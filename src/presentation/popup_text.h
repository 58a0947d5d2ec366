#pragma once

#include <string>

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/core/type_info.h"
#include "engine/math/vec.h"
#include "engine/ui/canvas.h"
#include "engine/ui/widgets.h"

namespace astral {

/// A floating text; removes itself when its animation clip has played once.
class PopupText : public Component {
    ASTRAL_COMPONENT(PopupText, Component)
public:
    Ref<Text> UIText;
    Ref<Animator> animator;

    void setText(const std::string& str);

protected:
    void start() override;
};

/// Shows floating texts on the canvas at the screen position of a world point.
class PopupTextManager : public Component {
    ASTRAL_COMPONENT(PopupTextManager, Component)
public:
    Ref<PopupText> popupText;

    void showMessage(const std::string& text, Vec3 posWorld);

private:
    Ref<GameObject> _canvas;
};

}  // namespace astral
