/*
 * Looks up the game's services by tag, afresh at each call, in three forms that differ in what the
 * caller gets when there are none: a silent null, a null with a logged error, or an empty audio
 * reference.
 */
#include "presentation/game_services.h"

#include "engine/core/world.h"

namespace astral {

ASTRAL_DEFINE_COMPONENT(GameServices);

GameServices* find_game_services(World& world) {
    GameObject* object = world.find_with_tag("GameManager");
    return object ? object->get_component<GameServices>() : nullptr;
}

GameServices* require_game_services(World& world) {
    GameServices* services = find_game_services(world);
    if (!services) world.log().error("Can't find the GameManager.");
    return services;
}

Ref<AudioManager> find_audio_manager(World& world) {
    GameServices* services = find_game_services(world);
    return services ? services->audioManager() : Ref<AudioManager>{};
}

}  // namespace astral
