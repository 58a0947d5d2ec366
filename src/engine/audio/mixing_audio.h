#pragma once
// The offline mixer: an audio backend that mixes every voice (clip, loop, volume, pitch by resampling, one-shots)
// into a mono 16-bit buffer as real time advances through update(), so that a headless run can be heard and
// measured afterwards (write_wav). Its timing matches the silent backend's.

#include <cstdint>
#include <filesystem>
#include <map>
#include <vector>

#include "engine/audio/audio_system.h"

namespace astral {

class Log;

class MixingAudio final : public AudioSystem {
public:
    /// Mixes at `sample_rate` samples per second (clips of another rate are resampled).
    explicit MixingAudio(int sample_rate = 44100);

    std::string name() const override { return "mixer"; }
    VoiceId create_voice() override;
    void destroy_voice(VoiceId voice) override;
    void play(VoiceId voice, const AudioClip& clip, bool loop, float volume, float pitch) override;
    void play_one_shot(VoiceId voice, const AudioClip& clip, float volume, float pitch) override;
    void stop(VoiceId voice) override;
    bool is_playing(VoiceId voice) const override;
    void set_volume(VoiceId voice, float volume) override;
    void set_pitch(VoiceId voice, float pitch) override;
    /// Mixes up to `real_time` seconds; the mix starts at real time 0.
    void update(double real_time) override;

    int sample_rate() const { return sample_rate_; }
    /// Everything mixed so far; the sum of the voices is clipped to full scale.
    const std::vector<int16_t>& samples() const { return mix_; }
    /// Writes the mix as a mono 16-bit PCM WAV file; logs an error and returns false when it cannot.
    bool write_wav(const std::filesystem::path& file, Log& log) const;

private:
    struct Playback {
        const AudioClip* clip = nullptr;
        double position = 0;  ///< in the clip's samples
        float volume = 1;
        float pitch = 1;
        bool loop = false;
        bool active = false;
    };
    struct Voice {
        Playback clip;
        std::vector<Playback> one_shots;  ///< in the order started
    };

    Voice* find(VoiceId voice);
    void mix_playback(Playback& playback, float* out, size_t count) const;

    int sample_rate_;
    std::map<VoiceId, Voice> voices_;  ///< ordered, so that the mix sums alike on every run
    VoiceId next_id_ = 1;
    std::vector<int16_t> mix_;
    std::vector<float> scratch_;
};

}  // namespace astral
