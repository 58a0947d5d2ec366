#pragma once
// Lookups of the scene's shared services, as the game's components find them: the GameManager on the object
// tagged "GameManager" and the PopupTextManager on the object tagged "PopupTextManager"; and a one-shot sound.

#include "engine/core/ref.h"

namespace astral {

class World;
class AudioManager;
class AudioClip;
class GameManager;
class PopupTextManager;

/// The GameManager component of the object tagged "GameManager", or nullptr.
GameManager* find_game_manager(World& world);
/// The PopupTextManager component of the object tagged "PopupTextManager", or nullptr.
PopupTextManager* find_popup_text_manager(World& world);
/// Plays `clip` once (not looping) through the audio manager; nothing when either is missing.
void play_once(const Ref<AudioManager>& audio, const AudioClip* clip);

}  // namespace astral
