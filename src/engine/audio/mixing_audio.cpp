/*
 * Mixes voices into a growing 16-bit buffer. Calls such as play() and stop() just change a voice's
 * state; update() then renders the frames still lacking up to the given time, so a change is heard
 * from the start of the next block. For each block, mix_voice() sums the clip, the outgoing clip
 * of a cross-fade and the one-shots into scratch_, which then passes through the limiter, if there
 * is one, to mix_. Playbacks point to their clips, so a clip must outlive its playing.
 */
#include "engine/audio/mixing_audio.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/audio/audio_clip.h"
#include "engine/audio/wav_file.h"
#include "engine/core/log.h"

namespace astral {
namespace {

constexpr float kQuarterTurn = std::numbers::pi_v<float> / 2;

/// Equal-power cross-fade: the level of what fades in at `progress` (0 to 1); what fades out has 1 -
/// progress.
float fade_in_level(double progress) {
    // Halfway, both sides get sin(45°), about 0.707, and the squares of the two levels add up to
    // 1.
    return std::sin(kQuarterTurn * static_cast<float>(std::clamp(progress, 0.0, 1.0)));
}

struct PanGains {
    float left;
    float right;
};

/// A centred sound keeps its mono level in both speakers; one fully to a side has the same power in one.
PanGains pan_gains(float pan) {
    // Pan 0 gives 45° and a gain of 1 on both sides; pan 1 gives 90°, so 0 on the left and about
    // 1.414 on the right.
    const float angle = (audible_pan(pan) + 1) * kQuarterTurn / 2;
    return {std::numbers::sqrt2_v<float> * std::cos(angle), std::numbers::sqrt2_v<float> * std::sin(angle)};
}

}  // namespace

MixingAudio::MixingAudio(MixSettings settings)
    : sample_rate_(std::max(settings.sample_rate, 1)), channels_(std::clamp(settings.channels, 1, 2)) {
    if (settings.limiter) limiter_.emplace(sample_rate_, channels_, *settings.limiter);
}

VoiceId MixingAudio::create_voice() {
    // Ids count up from 1 without reuse, so the id of a destroyed voice finds nothing instead of a
    // newer voice.
    VoiceId id = next_id_++;
    voices_[id] = {};
    return id;
}

void MixingAudio::destroy_voice(VoiceId voice) {
    voices_.erase(voice);
}

MixingAudio::Voice* MixingAudio::find(VoiceId voice) {
    auto it = voices_.find(voice);
    return it == voices_.end() ? nullptr : &it->second;
}

void MixingAudio::play(VoiceId voice, const AudioClip& clip, bool loop, float volume, float pitch) {
    Voice* v = find(voice);
    if (!v) return;
    // The pan comes from the voice, so one set before play() still holds. An empty clip starts
    // inactive, which keeps mix_playback() from wrapping a position by a length of zero.
    v->clip = {&clip, 0, audible_volume(volume), audible_pitch(pitch), v->pan, loop, !clip.samples.empty()};
    // Starting a clip ends a running cross-fade but leaves the one-shots sounding.
    v->fade.reset();
    v->fade_in_length = 0;
}

void MixingAudio::cross_fade(VoiceId voice, const AudioClip& clip, bool loop, float volume, float pitch,
                             float seconds) {
    Voice* v = find(voice);
    if (!v) return;
    // Copied first because play() overwrites the clip; the fade is set up after play() because
    // play() clears it.
    const Playback before = v->clip;
    play(voice, clip, loop, volume, pitch);
    const auto length = static_cast<size_t>(std::lround(std::max(seconds, 0.0f) * sample_rate_));
    // With no time to fade over or nothing playing before, the new clip simply starts at full
    // level.
    if (length == 0 || !before.active) return;
    v->fade = FadeOut{before, 0, length};
    v->fade_in_done = 0;
    v->fade_in_length = length;
}

void MixingAudio::play_one_shot(VoiceId voice, const AudioClip& clip, float volume, float pitch, float pan) {
    Voice* v = find(voice);
    if (!v || clip.samples.empty()) return;
    // At the limit the oldest one-shot, at the front, gives way to the new one.
    if (v->one_shots.size() >= kMaxOneShotsPerVoice) v->one_shots.erase(v->one_shots.begin());
    v->one_shots.push_back({&clip, 0, audible_volume(volume), audible_pitch(pitch), pan, false, true});
}

void MixingAudio::stop(VoiceId voice) {
    Voice* v = find(voice);
    if (!v) return;
    v->clip.active = false;
    v->fade.reset();
    v->one_shots.clear();
}

bool MixingAudio::is_playing(VoiceId voice) const {
    auto it = voices_.find(voice);
    // The outgoing clip of a cross-fade does not count as playing.
    return it != voices_.end() && (it->second.clip.active || !it->second.one_shots.empty());
}

void MixingAudio::set_volume(VoiceId voice, float volume) {
    if (Voice* v = find(voice)) v->clip.volume = audible_volume(volume);
}

void MixingAudio::set_pitch(VoiceId voice, float pitch) {
    if (Voice* v = find(voice)) v->clip.pitch = audible_pitch(pitch);
}

void MixingAudio::set_pan(VoiceId voice, float pan) {
    // Kept in the voice for later clips and in the current clip for the next block; one-shots keep
    // the pan they started with.
    if (Voice* v = find(voice)) v->pan = v->clip.pan = pan;
}

void MixingAudio::update(double real_time) {
    const auto channels = static_cast<size_t>(channels_);
    // The time is absolute, not a step. Taking the target from the total keeps rounding from
    // adding up: at 44100 Hz with 22050 frames mixed, a time of 1.0 adds 22050 more. A time
    // already covered adds nothing.
    const long long target = std::llround(std::max(real_time, 0.0) * sample_rate_);
    const auto mixed = static_cast<long long>(mix_.size() / channels);
    if (target <= mixed) return;
    const auto count = static_cast<size_t>(target - mixed);
    scratch_.assign(count * channels, 0.0f);
    for (auto& [id, voice] : voices_) mix_voice(voice, scratch_.data(), count);
    if (limiter_) limiter_->process(scratch_.data(), count);
    for (float s : scratch_) mix_.push_back(to_pcm16(s));
}

void MixingAudio::mix_voice(Voice& voice, float* out, size_t count) const {
    if (voice.fade_in_length > 0) {
        const auto length = static_cast<double>(voice.fade_in_length);
        const size_t done = voice.fade_in_done;
        // The curve is taken at the block's two ends and is a straight line between them. With a
        // length of 22050 and a first block of 11025, the level goes from 0 to about 0.707; past
        // the length it is held at 1.
        mix_playback(voice.clip, out, count, fade_in_level(done / length),
                     fade_in_level((done + count) / length));
        voice.fade_in_done += count;
        if (voice.fade_in_done >= voice.fade_in_length) voice.fade_in_length = 0;
    } else {
        mix_playback(voice.clip, out, count);
    }
    if (voice.fade) {
        FadeOut& fade = *voice.fade;
        const auto length = static_cast<double>(fade.length);
        mix_playback(fade.playback, out, count, fade_in_level(1 - fade.done / length),
                     fade_in_level(1 - (fade.done + count) / length));
        fade.done += count;
        if (fade.done >= fade.length || !fade.playback.active) voice.fade.reset();
    }
    for (Playback& one_shot : voice.one_shots) mix_playback(one_shot, out, count);
    // Removed after mixing, so that a one-shot ending within this block is still heard to its end.
    std::erase_if(voice.one_shots, [](const Playback& p) { return !p.active; });
}

// Linear interpolation between the clip's samples, stepping by pitch x clip rate / mix rate; a loop wraps its
// last sample onto its first.
void MixingAudio::mix_playback(Playback& p, float* out, size_t count, float from, float to) const {
    if (!p.active) return;
    const std::vector<float>& s = p.clip->samples;
    const auto length = static_cast<double>(s.size());
    // A clip at 22050 Hz with pitch 2, mixed at 44100 Hz, advances one sample per frame.
    const double step = p.pitch * p.clip->sample_rate / sample_rate_;
    const PanGains pan = channels_ == 2 ? pan_gains(p.pan) : PanGains{1, 1};
    // The count is above zero here, as update() returns early when there is nothing to mix.
    const float ramp = (to - from) / static_cast<float>(count);
    for (size_t i = 0; i < count; ++i) {
        if (p.position >= length) {
            if (!p.loop) break;
            // The remainder keeps the fraction past the end, so a loop stays in time, even when
            // one step is longer than the clip.
            p.position = std::fmod(p.position, length);
        }
        const auto at = static_cast<size_t>(p.position);
        const float frac = static_cast<float>(p.position - static_cast<double>(at));
        // Without a loop the last sample slides towards silence. At position 2.25, samples of 0.4
        // and 0.8 give 0.5.
        const float next = at + 1 < s.size() ? s[at + 1] : (p.loop ? s[0] : 0.0f);
        const float value =
            p.volume * (from + ramp * static_cast<float>(i)) * (s[at] + (next - s[at]) * frac);
        if (channels_ == 2) {
            out[2 * i] += pan.left * value;
            out[2 * i + 1] += pan.right * value;
        } else {
            out[i] += value;
        }
        p.position += step;
    }
    if (!p.loop && p.position >= length) p.active = false;
}

bool MixingAudio::write_wav(const std::filesystem::path& file, Log& log) const {
    std::string error;
    // The qualified name is needed because the member of the same name hides the free function.
    if (::astral::write_wav(file, mix_, sample_rate_, channels_, error)) return true;
    log.error("Can't write the audio mix to " + file.string() + ": " + error);
    return false;
}

}  // namespace astral
