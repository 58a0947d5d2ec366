/*
 * Gives combat components short ways to reach the popup texts and the sounds, with the null checks
 * done here. A missing popup manager is reported, while a missing clip or audio manager is passed
 * over silently.
 */
#include "combat/scene_services.h"

#include "engine/core/world.h"
#include "presentation/audio_manager.h"
#include "presentation/popup_text.h"

namespace astral {

namespace {
template <class T>
T* component_on_tagged(World& world, std::string_view tag) {
    // Searched anew at each call; null means either no such object or one without the component.
    GameObject* object = world.find_with_tag(tag);
    return object ? object->get_component<T>() : nullptr;
}
}  // namespace

PopupTextManager* find_popup_text_manager(World& world) {
    return component_on_tagged<PopupTextManager>(world, "PopupTextManager");
}

void show_popup(World& world, const std::string& text, Vec3 position) {
    if (PopupTextManager* popup = find_popup_text_manager(world)) {
        popup->showMessage(text, position);
    } else {
        world.log().error("Can't find the PopupTextManager.");
    }
}

void play_once(const Ref<AudioManager>& audio, const AudioClip* clip, Vec3 position) {
    if (!clip) return;
    if (AudioManager* manager = audio.get()) manager->PlaySfxAt(clip, false, position);
}

}  // namespace astral
