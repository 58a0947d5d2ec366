#include "engine/audio/openal_audio.h"

#include <AL/al.h>
#include <AL/alc.h>
#if __has_include(<AL/alext.h>)
#include <AL/alext.h>
#else
// The browser's OpenAL (on Web Audio) has no loopback device, no output limiter and no extension header: the
// names of those extensions let the code that asks for them build, and the answer is that they are missing.
#define ALC_FORMAT_CHANNELS_SOFT 0x1990
#define ALC_FORMAT_TYPE_SOFT 0x1991
#define ALC_MONO_SOFT 0x1500
#define ALC_FLOAT_SOFT 0x1406
#define ALC_OUTPUT_LIMITER_SOFT 0x199A
typedef ALCdevice* (*LPALCLOOPBACKOPENDEVICESOFT)(const ALCchar*);
typedef void (*LPALCRENDERSAMPLESSOFT)(ALCdevice*, ALCvoid*, ALCsizei);
#endif

#if defined(__unix__) && !defined(__EMSCRIPTEN__)
#include <fcntl.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/audio/timed_audio.h"
#include "engine/audio/wav_file.h"
#include "engine/core/log.h"

namespace astral {
namespace {

constexpr int kMaxOneShotSources = 64;  ///< one-shot sources of all voices together
constexpr ALCsizei kLoopbackChunk = 4096;
constexpr float kQuarterTurn = std::numbers::pi_v<float> / 2;

/// Rendering into memory (the loopback device) instead of playing to a device.
struct Loopback {
    LPALCRENDERSAMPLESSOFT render = nullptr;
    int sample_rate = 0;
};

class OpenalAudio final : public AudioSystem {
public:
    OpenalAudio(ALCdevice* device, ALCcontext* context, Log& log, Loopback loopback)
        : device_(device), context_(context), log_(log), loopback_(loopback) {
        bind();
        alDistanceModel(AL_NONE);
        if (loopback_.render) render_buffer_.resize(kLoopbackChunk);
    }
    ~OpenalAudio() override {
        bind();
        for (auto& [id, voice] : voices_) delete_voice_sources(voice);
        if (!spare_.empty()) alDeleteSources(static_cast<ALsizei>(spare_.size()), spare_.data());
        for (auto& [clip, uploaded] : buffers_) alDeleteBuffers(1, &uploaded.buffer);
        if (!retired_.empty()) alDeleteBuffers(static_cast<ALsizei>(retired_.size()), retired_.data());
        alcMakeContextCurrent(nullptr);
        alcDestroyContext(context_);
        alcCloseDevice(device_);
    }
    OpenalAudio(const OpenalAudio&) = delete;
    OpenalAudio& operator=(const OpenalAudio&) = delete;

    std::string name() const override { return "openal"; }

    VoiceId create_voice() override {
        bind();
        VoiceId id = next_id_++;
        voices_[id].source = new_source();
        return id;
    }
    void destroy_voice(VoiceId voice) override {
        auto it = voices_.find(voice);
        if (it == voices_.end()) return;
        bind();
        delete_voice_sources(it->second);
        voices_.erase(it);
    }
    void play(VoiceId voice, const AudioClip& clip, bool loop, float volume, float pitch) override {
        Voice* v = find(voice);
        if (!v || !v->source) return;
        bind();
        alSourceStop(v->source);
        v->volume = audible_volume(volume);
        const ALuint buffer = buffer_for(clip);
        if (!buffer) return;
        start(v->source, buffer, loop, volume, pitch);
    }
    void cross_fade(VoiceId voice, const AudioClip& clip, bool loop, float volume, float pitch,
                    float seconds) override {
        Voice* v = find(voice);
        if (!v || !v->source) return;
        bind();
        end_fade(*v);
        if (seconds > 0 && playing(v->source)) {
            if (ALuint incoming = take_spare_source()) {
                v->fade = {v->source, v->volume, now_, seconds};
                v->source = incoming;
                place(v->source, v->pan);
            }
        }
        play(voice, clip, loop, volume, pitch);
        if (v->fade.source) alSourcef(v->source, AL_GAIN, 0);
    }
    void play_one_shot(VoiceId voice, const AudioClip& clip, float volume, float pitch, float pan) override {
        Voice* v = find(voice);
        if (!v) return;
        bind();
        const ALuint buffer = buffer_for(clip);
        if (!buffer) return;
        const ALuint source = take_one_shot_source(*v);
        if (!source) return;
        place(source, pan);
        start(source, buffer, false, volume, pitch);
        v->one_shots.push_back(source);
    }
    void stop(VoiceId voice) override {
        Voice* v = find(voice);
        if (!v) return;
        bind();
        if (v->source) alSourceStop(v->source);
        end_fade(*v);
        for (ALuint source : v->one_shots) give_back(source);
        v->one_shots.clear();
    }
    bool is_playing(VoiceId voice) const override {
        auto it = voices_.find(voice);
        if (it == voices_.end()) return false;
        bind();
        const Voice& v = it->second;
        return (v.source && playing(v.source)) ||
               std::any_of(v.one_shots.begin(), v.one_shots.end(), playing);
    }
    void set_volume(VoiceId voice, float volume) override {
        Voice* v = find(voice);
        if (!v || !v->source) return;
        bind();
        v->volume = audible_volume(volume);
        if (!v->fade.source) alSourcef(v->source, AL_GAIN, v->volume);
    }
    void set_pitch(VoiceId voice, float pitch) override {
        Voice* v = find(voice);
        if (!v || !v->source) return;
        bind();
        alSourcef(v->source, AL_PITCH, audible_pitch(pitch));
    }
    void set_pan(VoiceId voice, float pan) override {
        Voice* v = find(voice);
        if (!v) return;
        v->pan = pan;
        if (!v->source) return;
        bind();
        place(v->source, pan);
    }
    void update(double real_time) override {
        bind();
        now_ = real_time;
        if (loopback_.render) render_until(real_time);
        for (auto& [id, voice] : voices_) {
            reclaim_finished(voice);
            step_fade(voice);
        }
    }

private:
    struct Uploaded {
        ALuint buffer = 0;
        const float* samples =
            nullptr;  ///< what was uploaded, to tell a clip from a later one at its address
        size_t count = 0;
    };
    /// The source a voice played on before a cross-fade, going quiet while the new one comes up.
    struct Fade {
        ALuint source = 0;  ///< 0: no fade
        float volume = 1;   ///< of the clip fading out
        double start = 0;
        double seconds = 0;
    };
    struct Voice {
        ALuint source = 0;  ///< 0 when OpenAL had no source left
        float volume = 1;
        float pan = 0;
        Fade fade;
        std::vector<ALuint> one_shots;  ///< in the order started
    };

    // Several worlds may each own a backend; OpenAL calls go to the current context.
    void bind() const {
        if (alcGetCurrentContext() != context_) alcMakeContextCurrent(context_);
    }
    Voice* find(VoiceId voice) {
        auto it = voices_.find(voice);
        return it == voices_.end() ? nullptr : &it->second;
    }
    static bool playing(ALuint source) {
        ALint state = AL_STOPPED;
        alGetSourcei(source, AL_SOURCE_STATE, &state);
        return state == AL_PLAYING;
    }

    ALuint new_source() {
        alGetError();
        ALuint source = 0;
        alGenSources(1, &source);
        if (alGetError() != AL_NO_ERROR) {
            if (!warned_no_source_) log_.warning("OpenAL has no source left; some sounds are not played");
            warned_no_source_ = true;
            return 0;
        }
        // Relative to the listener, with no distance model: a sound has the gain it is given, and its
        // direction only places it between the speakers.
        alSourcei(source, AL_SOURCE_RELATIVE, AL_TRUE);
        place(source, 0);
        alSourcef(source, AL_MAX_GAIN, kMaxVolume);
        return source;
    }
    /// Pan -1 is straight to the left of the listener, +1 to the right, 0 ahead.
    static void place(ALuint source, float pan) {
        const float angle = audible_pan(pan) * kQuarterTurn;
        alSource3f(source, AL_POSITION, std::sin(angle), 0, -std::cos(angle));
    }
    /// A spare source, or a new one while under the cap; 0 when there is none.
    ALuint take_spare_source() {
        if (!spare_.empty()) {
            ALuint source = spare_.back();
            spare_.pop_back();
            return source;
        }
        if (one_shot_sources_ >= kMaxOneShotSources) return 0;
        const ALuint source = new_source();
        if (source) ++one_shot_sources_;
        return source;
    }
    void step_fade(Voice& v) {
        if (!v.fade.source) return;
        const double progress = v.fade.seconds > 0 ? (now_ - v.fade.start) / v.fade.seconds : 1.0;
        if (progress >= 1.0) {
            end_fade(v);
            return;
        }
        const auto level = static_cast<float>(std::sin(kQuarterTurn * std::clamp(progress, 0.0, 1.0)));
        alSourcef(v.source, AL_GAIN, v.volume * level);
        alSourcef(v.fade.source, AL_GAIN, v.fade.volume * std::sqrt(std::max(0.0f, 1 - level * level)));
    }
    void end_fade(Voice& v) {
        if (!v.fade.source) return;
        give_back(v.fade.source);
        v.fade = {};
        if (v.source) alSourcef(v.source, AL_GAIN, v.volume);
    }
    static void start(ALuint source, ALuint buffer, bool loop, float volume, float pitch) {
        alSourcei(source, AL_BUFFER, static_cast<ALint>(buffer));
        alSourcei(source, AL_LOOPING, loop ? AL_TRUE : AL_FALSE);
        alSourcef(source, AL_GAIN, audible_volume(volume));
        alSourcef(source, AL_PITCH, audible_pitch(pitch));
        alSourcePlay(source);
    }

    /// The clip's buffer, uploaded on first use as 16-bit samples; 0 for a clip without samples. A different
    /// clip made later at the address of a gone one gets a buffer of its own.
    ALuint buffer_for(const AudioClip& clip) {
        if (clip.samples.empty() || clip.sample_rate <= 0) return 0;
        auto it = buffers_.find(&clip);
        if (it != buffers_.end()) {
            if (it->second.samples == clip.samples.data() && it->second.count == clip.samples.size()) {
                return it->second.buffer;
            }
            retired_.push_back(it->second.buffer);  // a source may still play it
        }
        std::vector<int16_t> pcm(clip.samples.size());
        std::transform(clip.samples.begin(), clip.samples.end(), pcm.begin(), to_pcm16);
        alGetError();
        ALuint buffer = 0;
        alGenBuffers(1, &buffer);
        alBufferData(buffer, AL_FORMAT_MONO16, pcm.data(), static_cast<ALsizei>(pcm.size() * sizeof(int16_t)),
                     clip.sample_rate);
        if (alGetError() != AL_NO_ERROR) {
            log_.warning("OpenAL refused the clip " + clip.name);
            alDeleteBuffers(1, &buffer);
            buffer = 0;
        }
        buffers_[&clip] = {buffer, clip.samples.data(), clip.samples.size()};
        return buffer;
    }

    /// A source for a new one-shot of `v`: a spare one, a new one while under the cap, or else the voice's
    /// earliest one-shot, cut.
    ALuint take_one_shot_source(Voice& v) {
        reclaim_finished(v);
        if (v.one_shots.size() < kMaxOneShotsPerVoice) {
            if (ALuint source = take_spare_source()) return source;
        }
        if (v.one_shots.empty()) return 0;
        ALuint earliest = v.one_shots.front();
        v.one_shots.erase(v.one_shots.begin());
        alSourceStop(earliest);
        return earliest;
    }
    void reclaim_finished(Voice& v) {
        std::erase_if(v.one_shots, [this](ALuint source) {
            if (playing(source)) return false;
            give_back(source);
            return true;
        });
    }
    void give_back(ALuint source) {
        alSourceStop(source);
        alSourcei(source, AL_BUFFER, 0);
        spare_.push_back(source);
    }
    void delete_voice_sources(Voice& v) {
        end_fade(v);
        for (ALuint source : v.one_shots) give_back(source);
        v.one_shots.clear();
        if (v.source) {
            alSourceStop(v.source);
            alDeleteSources(1, &v.source);
        }
    }

    void render_until(double real_time) {
        const long long target = std::llround(std::max(real_time, 0.0) * loopback_.sample_rate);
        while (rendered_ < target) {
            const auto count = static_cast<ALCsizei>(std::min<long long>(kLoopbackChunk, target - rendered_));
            loopback_.render(device_, render_buffer_.data(), count);
            rendered_ += count;
        }
    }

    ALCdevice* device_;
    ALCcontext* context_;
    Log& log_;
    Loopback loopback_;
    std::unordered_map<VoiceId, Voice> voices_;
    std::unordered_map<const AudioClip*, Uploaded> buffers_;
    std::vector<ALuint> retired_;  ///< buffers of clips that are gone, deleted with the backend
    std::vector<ALuint> spare_;    ///< one-shot sources that are free
    int one_shot_sources_ = 0;
    VoiceId next_id_ = 1;
    bool warned_no_source_ = false;
    double now_ = 0;
    std::vector<float> render_buffer_;
    long long rendered_ = 0;
};

std::unique_ptr<AudioSystem> silent_instead(Log& log, const std::string& why) {
    log.info(why + "; the game runs without sound");
    return make_silent_audio();
}

std::unique_ptr<AudioSystem> open_on(ALCdevice* device, const ALCint* attributes, Log& log,
                                     Loopback loopback) {
    ALCcontext* context = alcCreateContext(device, attributes);
    if (!context) {
        alcCloseDevice(device);
        return silent_instead(log, "OpenAL could not start on the sound device");
    }
    return with_world_timing(std::make_unique<OpenalAudio>(device, context, log, loopback));
}

/// While it lives, the process's standard error goes nowhere (POSIX systems; elsewhere it does nothing).
class QuietStandardError {
public:
#if defined(__unix__) && !defined(__EMSCRIPTEN__)
    QuietStandardError() {
        std::fflush(stderr);
        saved_ = dup(STDERR_FILENO);
        int null = open("/dev/null", O_WRONLY);
        if (saved_ >= 0 && null >= 0) dup2(null, STDERR_FILENO);
        if (null >= 0) close(null);
    }
    ~QuietStandardError() {
        std::fflush(stderr);
        if (saved_ < 0) return;
        dup2(saved_, STDERR_FILENO);
        close(saved_);
    }
    QuietStandardError(const QuietStandardError&) = delete;
    QuietStandardError& operator=(const QuietStandardError&) = delete;

private:
    int saved_ = -1;
#endif
};

}  // namespace

std::unique_ptr<AudioSystem> make_openal_audio(Log& log, const char* device_name) {
    ALCdevice* device = nullptr;
    {
        // The sound libraries report every device they probe and fail on, line after line, straight to the
        // standard error; the outcome is what the player needs, in one line of our own log.
        QuietStandardError quiet;
        device = alcOpenDevice(device_name);
    }
    if (!device) return silent_instead(log, "No sound device");
    log.info(std::string("Sound on ") + alcGetString(device, ALC_DEVICE_SPECIFIER));
    // The sum never clips at the device, where the device has a limiter: the browser's OpenAL has none and
    // refuses a context that asks for one.
    const ALCint attributes[] = {ALC_OUTPUT_LIMITER_SOFT, ALC_TRUE, 0};
    const bool limiter = alcIsExtensionPresent(device, "ALC_SOFT_output_limiter");
    return open_on(device, limiter ? attributes : nullptr, log, {});
}

std::unique_ptr<AudioSystem> make_openal_loopback_audio(Log& log, int sample_rate) {
    if (!alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback")) {
        return silent_instead(log, "OpenAL cannot render into memory");
    }
    auto open_loopback = reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(
        alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
    Loopback loopback{
        reinterpret_cast<LPALCRENDERSAMPLESSOFT>(alcGetProcAddress(nullptr, "alcRenderSamplesSOFT")),
        std::max(sample_rate, 1)};
    ALCdevice* device = open_loopback && loopback.render ? open_loopback(nullptr) : nullptr;
    if (!device) return silent_instead(log, "OpenAL cannot render into memory");
    const ALCint attributes[] = {ALC_FORMAT_CHANNELS_SOFT, ALC_MONO_SOFT, ALC_FORMAT_TYPE_SOFT,
                                 ALC_FLOAT_SOFT,           ALC_FREQUENCY, loopback.sample_rate,
                                 ALC_OUTPUT_LIMITER_SOFT,  ALC_TRUE,      0};
    return open_on(device, attributes, log, loopback);
}

}  // namespace astral
