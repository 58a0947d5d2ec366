#pragma once
// A sound device's backend with the timing of the silent backend: a voice counts as playing for its clip's
// length (over its pitch) of the world's real time, whatever the device has played by then. The device plays
// at the speed of the wall clock, and a frame of the game is not exactly a frame of the wall clock; since the
// game chooses its effect sources (and draws random numbers) by which are busy, a busy state read from the
// device would make a session play differently on a desktop than in its headless replay.

#include <memory>

#include "engine/audio/audio_system.h"

namespace astral {

/// Sends every call to `device` and answers is_playing from the world's real time.
std::unique_ptr<AudioSystem> with_world_timing(std::unique_ptr<AudioSystem> device);

}  // namespace astral
