#pragma once
// The popup set-up tests share: the popup template (a text with a 0.5 s animation) and the object tagged
// "PopupTextManager" that copies it onto the canvas.

#include "engine/core/world.h"
#include "engine/ui/widgets.h"
#include "presentation/popup_text.h"

namespace astral::testing {

inline PopupTextManager& add_popup_text_manager(World& world) {
    GameObject& popup = world.create_template("PopupText");
    PopupText& text = popup.add_component<PopupText>();
    text.UIText = popup.add_component<Text>();
    Animator& animator = popup.add_component<Animator>();
    animator.clip_length = 0.5f;
    text.animator = animator;
    GameObject& object = world.create_object("PopupTextManager");
    object.set_tag("PopupTextManager");
    PopupTextManager& manager = object.add_component<PopupTextManager>();
    manager.popupText = text;
    return manager;
}

}  // namespace astral::testing
