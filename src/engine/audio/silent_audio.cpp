// The silent backend keeps time only: a voice is busy until its clip's length, divided by its pitch, of real time
// has passed (looping clips until stopped), and likewise for each one-shot.

#include <algorithm>
#include <limits>
#include <unordered_map>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_system.h"

namespace astral {
namespace {

// Real time is summed from float frame steps; this absorbs their rounding so that a 0.5 s clip stepped in frames
// of 0.02 s is busy for exactly 25 frames.
constexpr double kTimeTolerance = 1e-6;
constexpr double kForever = std::numeric_limits<double>::infinity();

class SilentAudio final : public AudioSystem {
public:
    std::string name() const override { return "silent"; }
    bool plays_sound() const override { return false; }

    VoiceId create_voice() override {
        VoiceId id = next_id_++;
        voices_[id] = {};
        return id;
    }
    void destroy_voice(VoiceId voice) override { voices_.erase(voice); }

    void play(VoiceId voice, const AudioClip& clip, bool loop, float, float pitch) override {
        Voice* v = find(voice);
        if (!v) return;
        v->pitch = audible_pitch(pitch);
        if (clip.frames() == 0)
            v->clip_end = now_;
        else v->clip_end = loop ? kForever : now_ + clip.length() / v->pitch;
    }
    void play_one_shot(VoiceId voice, const AudioClip& clip, float, float pitch, float) override {
        Voice* v = find(voice);
        if (!v || clip.frames() == 0) return;
        if (v->one_shot_ends.size() >= kMaxOneShotsPerVoice) v->one_shot_ends.erase(v->one_shot_ends.begin());
        v->one_shot_ends.push_back(now_ + clip.length() / audible_pitch(pitch));
    }
    void stop(VoiceId voice) override {
        Voice* v = find(voice);
        if (!v) return;
        v->clip_end = now_;
        v->one_shot_ends.clear();
    }
    bool is_playing(VoiceId voice) const override {
        auto it = voices_.find(voice);
        if (it == voices_.end()) return false;
        const Voice& v = it->second;
        return sounding(v.clip_end) || std::any_of(v.one_shot_ends.begin(), v.one_shot_ends.end(),
                                                   [this](double end) { return sounding(end); });
    }
    void set_volume(VoiceId, float) override {}
    void set_pitch(VoiceId voice, float pitch) override {
        Voice* v = find(voice);
        if (!v) return;
        float new_pitch = audible_pitch(pitch);
        if (sounding(v->clip_end) && v->clip_end != kForever) {
            v->clip_end = now_ + (v->clip_end - now_) * v->pitch / new_pitch;
        }
        v->pitch = new_pitch;
    }
    void update(double real_time) override {
        now_ = real_time;
        for (auto& [id, v] : voices_) std::erase_if(v.one_shot_ends, [this](double end) { return !sounding(end); });
    }

private:
    struct Voice {
        double clip_end = 0;
        float pitch = 1;
        std::vector<double> one_shot_ends;  ///< in the order started
    };

    Voice* find(VoiceId voice) {
        auto it = voices_.find(voice);
        return it == voices_.end() ? nullptr : &it->second;
    }
    bool sounding(double end) const { return end - now_ > kTimeTolerance; }

    std::unordered_map<VoiceId, Voice> voices_;
    VoiceId next_id_ = 1;
    double now_ = 0;
};

}  // namespace

std::unique_ptr<AudioSystem> make_silent_audio() { return std::make_unique<SilentAudio>(); }

}  // namespace astral
