/*
 * Shows a message by cloning a template popup, giving it the text and placing it on the canvas at
 * the screen point of a world position. showMessage() makes the clone, and the clone's own start()
 * then schedules its removal after the length of its current animation clip.
 */
#include "presentation/popup_text.h"

#include "engine/core/world.h"
#include "engine/render/camera.h"
#include "engine/render/render_world.h"

namespace astral {

ASTRAL_DEFINE_COMPONENT(PopupText, ASTRAL_FIELD(UIText), ASTRAL_FIELD(animator));
ASTRAL_DEFINE_COMPONENT(PopupTextManager, ASTRAL_FIELD(popupText));

void PopupText::start() {
    const Animator* animation = animator.get();
    if (!animation) {
        world().log().error("The popup '" + object().path() + "' has no animator; it is removed at once.");
        world().destroy(object());
        return;
    }
    world().destroy(object(), animation->current_clip_length());
}

void PopupText::setText(const std::string& str) {
    if (Text* label = UIText.get()) label->text = str;
}

void PopupTextManager::showMessage(const std::string& text, Vec3 posWorld) {
    // Searched by name just while the reference is empty, so later popups skip the search.
    if (!_canvas) _canvas = world().find("Canvas");
    GameObject* canvas = _canvas.get();
    const Camera* camera = world().render().main_camera();
    const PopupText* original = popupText.get();
    if (!canvas || !camera || !original) {
        world().log().error("A popup needs the object \"Canvas\", the main camera and a popupText template.");
        return;
    }
    const Vec3 screen = camera->world_to_screen(posWorld);
    GameObject& copy = world().instantiate(original->object());
    copy.get_component<PopupText>()->setText(text);
    // The parent is set first, so that the position set next is the final one, whatever the new
    // parent does to the transform.
    copy.transform().set_parent(&canvas->transform(), false);
    copy.transform().set_position({screen.x, screen.y, 0});
}

}  // namespace astral
