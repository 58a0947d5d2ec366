/*
 * Pairs each voice of the device with a twin in a silent backend and hands callers one id for
 * both. Calls that decide how long a clip lasts go to both sides, while volume and pan changes
 * reach the device alone. Whether a voice is busy is read from the twin, which advances by the
 * time passed to update().
 */
#include "engine/audio/timed_audio.h"

#include <unordered_map>

namespace astral {
namespace {

class TimedAudio final : public AudioSystem {
public:
    explicit TimedAudio(std::unique_ptr<AudioSystem> device)
        : device_(std::move(device)), timing_(make_silent_audio()) {}

    std::string name() const override { return device_->name(); }
    bool plays_sound() const override { return device_->plays_sound(); }

    // Each backend returns its own voice id, so the pair is filed under a third id that belongs to
    // this class.
    VoiceId create_voice() override {
        VoiceId id = next_id_++;
        voices_[id] = {device_->create_voice(), timing_->create_voice()};
        return id;
    }
    void destroy_voice(VoiceId voice) override {
        auto it = voices_.find(voice);
        if (it == voices_.end()) return;
        device_->destroy_voice(it->second.device);
        timing_->destroy_voice(it->second.timing);
        voices_.erase(it);
    }
    void play(VoiceId voice, const AudioClip& clip, bool loop, float volume, float pitch) override {
        if (const Pair* p = find(voice)) {
            device_->play(p->device, clip, loop, volume, pitch);
            timing_->play(p->timing, clip, loop, volume, pitch);
        }
    }
    // The twin has nothing to fade and starts the new clip at once, so the voice counts as busy
    // for that clip's length from the start of the fade; `seconds` does not enter into it.
    void cross_fade(VoiceId voice, const AudioClip& clip, bool loop, float volume, float pitch,
                    float seconds) override {
        if (const Pair* p = find(voice)) {
            device_->cross_fade(p->device, clip, loop, volume, pitch, seconds);
            timing_->play(p->timing, clip, loop, volume, pitch);
        }
    }
    void play_one_shot(VoiceId voice, const AudioClip& clip, float volume, float pitch, float pan) override {
        if (const Pair* p = find(voice)) {
            device_->play_one_shot(p->device, clip, volume, pitch, pan);
            timing_->play_one_shot(p->timing, clip, volume, pitch, pan);
        }
    }
    void stop(VoiceId voice) override {
        if (const Pair* p = find(voice)) {
            device_->stop(p->device);
            timing_->stop(p->timing);
        }
    }
    bool is_playing(VoiceId voice) const override {
        auto it = voices_.find(voice);
        return it != voices_.end() && timing_->is_playing(it->second.timing);
    }
    void set_volume(VoiceId voice, float volume) override {
        if (const Pair* p = find(voice)) device_->set_volume(p->device, volume);
    }
    // Pitch changes when a clip ends, so the twin must hear of it too: a 2 s clip at pitch 2 is
    // over after 1 s.
    void set_pitch(VoiceId voice, float pitch) override {
        if (const Pair* p = find(voice)) {
            device_->set_pitch(p->device, pitch);
            timing_->set_pitch(p->timing, pitch);
        }
    }
    void set_pan(VoiceId voice, float pan) override {
        if (const Pair* p = find(voice)) device_->set_pan(p->device, pan);
    }
    void update(double real_time) override {
        device_->update(real_time);
        timing_->update(real_time);
    }

private:
    struct Pair {
        VoiceId device = 0;
        VoiceId timing = 0;
    };

    // Null for an unknown id, which turns the calls above into no-ops. The pointer holds only
    // until the voice is erased, so it is used at once and not kept.
    const Pair* find(VoiceId voice) const {
        auto it = voices_.find(voice);
        return it == voices_.end() ? nullptr : &it->second;
    }

    std::unique_ptr<AudioSystem> device_;
    std::unique_ptr<AudioSystem> timing_;
    std::unordered_map<VoiceId, Pair> voices_;
    // Counts up without reusing the ids of destroyed voices, so a stale id finds nothing instead
    // of a newer voice.
    VoiceId next_id_ = 1;
};

}  // namespace

std::unique_ptr<AudioSystem> with_world_timing(std::unique_ptr<AudioSystem> device) {
    return std::make_unique<TimedAudio>(std::move(device));
}

}  // namespace astral
