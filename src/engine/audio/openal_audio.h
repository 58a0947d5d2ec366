#pragma once
// The OpenAL Soft backend: each voice is an OpenAL source; one-shots play on short-lived extra sources that
// the voice owns and gives back when they end (recycled through a shared spare list); each clip is uploaded
// once, on first play, and its buffer shared by every source that plays it. Whether a voice is playing is
// told by the world's real time, as on the silent backend (timed_audio.h), not by the device.

#include <memory>

#include "engine/audio/audio_system.h"

namespace astral {

class Log;

/// OpenAL Soft on the named output device (nullptr: the system's default). Without a device it returns the
/// silent backend and says so in one information line. `log` must outlive the backend.
std::unique_ptr<AudioSystem> make_openal_audio(Log& log, const char* device_name = nullptr);

/// OpenAL Soft rendering into memory instead of to a device, advanced by update(real_time): needs no sound
/// card and keeps step with the world's time (tests, offline checks). Falls back to silent like
/// make_openal_audio.
std::unique_ptr<AudioSystem> make_openal_loopback_audio(Log& log, int sample_rate = 44100);

}  // namespace astral
