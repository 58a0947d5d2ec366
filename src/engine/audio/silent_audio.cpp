#include <algorithm>
#include <limits>
#include <unordered_map>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_system.h"

namespace astral {
namespace {

class SilentAudio final : public AudioSystem {
public:
    std::string name() const override { return "silent"; }

    VoiceId create_voice() override {
        VoiceId id = next_id_++;
        voices_[id] = {};
        return id;
    }
    void destroy_voice(VoiceId voice) override { voices_.erase(voice); }

    void play(VoiceId voice, const AudioClip& clip, bool loop, float, float pitch) override {
        Voice& v = voices_[voice];
        v.clip_end = loop ? std::numeric_limits<double>::infinity() : now_ + duration(clip, pitch);
    }
    void play_one_shot(VoiceId voice, const AudioClip& clip, float, float pitch) override {
        voices_[voice].one_shot_ends.push_back(now_ + duration(clip, pitch));
    }
    void stop(VoiceId voice) override {
        Voice& v = voices_[voice];
        v.clip_end = -1;
        v.one_shot_ends.clear();
    }
    bool is_playing(VoiceId voice) const override {
        auto it = voices_.find(voice);
        if (it == voices_.end()) return false;
        const Voice& v = it->second;
        if (now_ < v.clip_end) return true;
        return std::any_of(v.one_shot_ends.begin(), v.one_shot_ends.end(), [this](double end) { return now_ < end; });
    }
    void set_volume(VoiceId, float) override {}
    void set_pitch(VoiceId, float) override {}
    void update(double real_time) override {
        now_ = real_time;
        for (auto& [id, v] : voices_) std::erase_if(v.one_shot_ends, [this](double end) { return end <= now_; });
    }

private:
    struct Voice {
        double clip_end = -1;
        std::vector<double> one_shot_ends;
    };
    static double duration(const AudioClip& clip, float pitch) {
        return static_cast<double>(clip.length()) / std::max(pitch, 0.01f);
    }

    std::unordered_map<VoiceId, Voice> voices_;
    VoiceId next_id_ = 1;
    double now_ = 0;
};

}  // namespace

std::unique_ptr<AudioSystem> make_silent_audio() { return std::make_unique<SilentAudio>(); }

}  // namespace astral
