#pragma once
// The offline mixer: an audio backend that mixes every voice (clip, loop, volume, pitch by resampling, pan,
// one-shots, cross-fades) into a 16-bit buffer as real time advances through update(), so that a headless run
// can be heard and measured afterwards (write_wav). Its timing matches the silent backend's.

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <vector>

#include "engine/audio/audio_system.h"
#include "engine/audio/limiter.h"

namespace astral {

class Log;

struct MixSettings {
    int sample_rate = 44100;  ///< clips of another rate are resampled
    int channels = 1;         ///< 1: mono, pans ignored; 2: stereo
    /// The master limiter on the sum; without it the sum is clipped at full scale.
    std::optional<LimiterSettings> limiter;
};

class MixingAudio final : public AudioSystem {
public:
    explicit MixingAudio(MixSettings settings = {});

    std::string name() const override { return "mixer"; }
    VoiceId create_voice() override;
    void destroy_voice(VoiceId voice) override;
    void play(VoiceId voice, const AudioClip& clip, bool loop, float volume, float pitch) override;
    void cross_fade(VoiceId voice, const AudioClip& clip, bool loop, float volume, float pitch,
                    float seconds) override;
    void play_one_shot(VoiceId voice, const AudioClip& clip, float volume, float pitch, float pan) override;
    void stop(VoiceId voice) override;
    bool is_playing(VoiceId voice) const override;
    void set_volume(VoiceId voice, float volume) override;
    void set_pitch(VoiceId voice, float pitch) override;
    void set_pan(VoiceId voice, float pan) override;
    /// Mixes up to `real_time` seconds; the mix starts at real time 0 (behind it by the limiter's
    /// look-ahead).
    void update(double real_time) override;

    int sample_rate() const { return sample_rate_; }
    int channels() const { return channels_; }
    /// Everything mixed so far, interleaved when stereo.
    const std::vector<int16_t>& samples() const { return mix_; }
    /// Writes the mix as a 16-bit PCM WAV file; logs an error and returns false when it cannot.
    bool write_wav(const std::filesystem::path& file, Log& log) const;

private:
    struct Playback {
        const AudioClip* clip = nullptr;
        double position = 0;  ///< in the clip's samples
        float volume = 1;
        float pitch = 1;
        float pan = 0;
        bool loop = false;
        bool active = false;
    };
    /// What a voice played before a cross-fade, going quiet over `length` mixed frames.
    struct FadeOut {
        Playback playback;
        size_t done = 0;
        size_t length = 0;
    };
    struct Voice {
        Playback clip;
        float pan = 0;
        std::optional<FadeOut> fade;
        size_t fade_in_done = 0;
        size_t fade_in_length = 0;        ///< 0: the clip is not fading in
        std::vector<Playback> one_shots;  ///< in the order started
    };

    Voice* find(VoiceId voice);
    /// Adds `count` frames of the playback into `out`, its level going from `from` to `to` of its volume.
    void mix_playback(Playback& playback, float* out, size_t count, float from = 1, float to = 1) const;
    void mix_voice(Voice& voice, float* out, size_t count) const;

    int sample_rate_;
    int channels_;
    std::optional<Limiter> limiter_;
    std::map<VoiceId, Voice> voices_;  ///< ordered, so that the mix sums alike on every run
    VoiceId next_id_ = 1;
    std::vector<int16_t> mix_;
    std::vector<float> scratch_;
};

}  // namespace astral
