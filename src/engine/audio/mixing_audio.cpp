#include "engine/audio/mixing_audio.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/audio_clip.h"
#include "engine/audio/wav_file.h"
#include "engine/core/log.h"

namespace astral {

MixingAudio::MixingAudio(int sample_rate) : sample_rate_(std::max(sample_rate, 1)) {}

VoiceId MixingAudio::create_voice() {
    VoiceId id = next_id_++;
    voices_[id] = {};
    return id;
}

void MixingAudio::destroy_voice(VoiceId voice) { voices_.erase(voice); }

MixingAudio::Voice* MixingAudio::find(VoiceId voice) {
    auto it = voices_.find(voice);
    return it == voices_.end() ? nullptr : &it->second;
}

void MixingAudio::play(VoiceId voice, const AudioClip& clip, bool loop, float volume, float pitch) {
    Voice* v = find(voice);
    if (!v) return;
    v->clip = {&clip, 0, audible_volume(volume), audible_pitch(pitch), loop, !clip.samples.empty()};
}

void MixingAudio::play_one_shot(VoiceId voice, const AudioClip& clip, float volume, float pitch) {
    Voice* v = find(voice);
    if (!v || clip.samples.empty()) return;
    if (v->one_shots.size() >= kMaxOneShotsPerVoice) v->one_shots.erase(v->one_shots.begin());
    v->one_shots.push_back({&clip, 0, audible_volume(volume), audible_pitch(pitch), false, true});
}

void MixingAudio::stop(VoiceId voice) {
    Voice* v = find(voice);
    if (!v) return;
    v->clip.active = false;
    v->one_shots.clear();
}

bool MixingAudio::is_playing(VoiceId voice) const {
    auto it = voices_.find(voice);
    return it != voices_.end() && (it->second.clip.active || !it->second.one_shots.empty());
}

void MixingAudio::set_volume(VoiceId voice, float volume) {
    if (Voice* v = find(voice)) v->clip.volume = audible_volume(volume);
}

void MixingAudio::set_pitch(VoiceId voice, float pitch) {
    if (Voice* v = find(voice)) v->clip.pitch = audible_pitch(pitch);
}

void MixingAudio::update(double real_time) {
    const long long target = std::llround(std::max(real_time, 0.0) * sample_rate_);
    if (target <= static_cast<long long>(mix_.size())) return;
    const auto count = static_cast<size_t>(target) - mix_.size();
    scratch_.assign(count, 0.0f);
    for (auto& [id, voice] : voices_) {
        mix_playback(voice.clip, scratch_.data(), count);
        for (Playback& one_shot : voice.one_shots) mix_playback(one_shot, scratch_.data(), count);
        std::erase_if(voice.one_shots, [](const Playback& p) { return !p.active; });
    }
    for (float s : scratch_) mix_.push_back(to_pcm16(s));
}

// Linear interpolation between the clip's samples, stepping by pitch x clip rate / mix rate; a loop wraps its
// last sample onto its first.
void MixingAudio::mix_playback(Playback& p, float* out, size_t count) const {
    if (!p.active) return;
    const std::vector<float>& s = p.clip->samples;
    const auto length = static_cast<double>(s.size());
    const double step = p.pitch * p.clip->sample_rate / sample_rate_;
    for (size_t i = 0; i < count; ++i) {
        if (p.position >= length) {
            if (!p.loop) break;
            p.position = std::fmod(p.position, length);
        }
        const auto at = static_cast<size_t>(p.position);
        const float frac = static_cast<float>(p.position - static_cast<double>(at));
        const float next = at + 1 < s.size() ? s[at + 1] : (p.loop ? s[0] : 0.0f);
        out[i] += p.volume * (s[at] + (next - s[at]) * frac);
        p.position += step;
    }
    if (!p.loop && p.position >= length) p.active = false;
}

bool MixingAudio::write_wav(const std::filesystem::path& file, Log& log) const {
    std::string error;
    if (::astral::write_wav(file, mix_, sample_rate_, 1, error)) return true;
    log.error("Can't write the audio mix to " + file.string() + ": " + error);
    return false;
}

}  // namespace astral
