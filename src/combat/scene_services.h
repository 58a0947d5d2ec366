#pragma once
// The scene's shared presentation services, as the game's components find them: the PopupTextManager on the
// object tagged "PopupTextManager", a floating text and a one-shot sound.

#include <string>

#include "engine/core/ref.h"
#include "engine/math/vec.h"

namespace astral {

class World;
class AudioManager;
class AudioClip;
class PopupTextManager;

/// The PopupTextManager component of the object tagged "PopupTextManager", or nullptr.
PopupTextManager* find_popup_text_manager(World& world);
/// Shows `text` at `position` through the PopupTextManager; its absence is logged as an error.
void show_popup(World& world, const std::string& text, Vec3 position);
/// Plays `clip` once (not looping) through the audio manager, placed at `position` on screen; nothing when
/// either is missing.
void play_once(const Ref<AudioManager>& audio, const AudioClip* clip, Vec3 position);

}  // namespace astral
