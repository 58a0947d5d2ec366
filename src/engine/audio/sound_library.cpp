/*
 * Turns YAML sound and music definitions into audio clips and hands them to the asset store. A
 * loader parses its file, lets the reader build definitions from the nodes, and passes each one to
 * a clip maker, which leaves the clip empty, fills it from the cache or renders it. The frame
 * count is worked out from the definition first, so a clip has the same timing whether or not it
 * gets samples. Faults are logged as they are met, and the loaders report them to the caller only
 * as false.
 */
#include "engine/audio/sound_library.h"

#include <yaml-cpp/yaml.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/audio/clip_cache.h"
#include "engine/audio/detail/synth_reader.h"
#include "engine/audio/music.h"
#include "engine/core/asset.h"
#include "engine/core/log.h"

namespace astral {
namespace {

constexpr std::string_view kMusicFile = "music";  ///< music.yaml, and music_NAME.yaml for further tracks

std::optional<YAML::Node> parse(const std::filesystem::path& file, synth::SynthReader& reader, Log& log) {
    // BadFile derives from YAML::Exception, so it has to be caught first. A syntax error goes
    // through the reader instead, because it has a position in the file to report.
    try {
        return YAML::LoadFile(file.string());
    } catch (const YAML::BadFile&) {
        log.error(file.string() + ": can't read the file");
    } catch (const YAML::Exception& e) {
        reader.error(e.mark, e.msg);
    }
    return std::nullopt;
}

/// Makes clips as the run wants them: rendered, read back from the cache, or of their length only.
class ClipMaker {
public:
    ClipMaker(const SoundLoading& how, Log& log) : render_(how.render), cache_(how.cache_dir, log) {}

    /// A clip `name` of `frames` samples, rendered by `render` unless the cache has it or nothing is heard.
    std::unique_ptr<AudioClip> make(const std::string& name, std::string_view definition, size_t frames,
                                    const std::function<std::vector<float>()>& render) {
        auto clip = std::make_unique<AudioClip>();
        clip->name = name;
        clip->sample_rate = synth::kSampleRate;
        clip->timing_frames = frames;
        if (!render_) return clip;
        // The key is taken from the definition's text, so an edited definition asks the cache for
        // a different entry.
        const uint64_t key = clip_key(name, definition, synth::kSampleRate);
        if (std::optional<std::vector<float>> kept = cache_.read(name, key, frames)) {
            clip->samples = std::move(*kept);
        } else {
            clip->samples = render();
            cache_.write(name, key, clip->samples);
        }
        return clip;
    }

private:
    bool render_;
    ClipCache cache_;
};

std::unique_ptr<AudioClip> make_sound(ClipMaker& maker, const synth::NamedSound& entry, int take) {
    const synth::SoundDef sound = synth::take_of(entry.sound, take);
    // Takes share one source text, so the number in the name is what keeps their cache keys apart:
    // take 2 of "shot" is "shot#2", while take 0 keeps the plain name.
    const std::string name = take == 0 ? entry.name : entry.name + "#" + std::to_string(take);
    // The lambda borrows the local `sound`, which works because make calls it before returning and
    // does not store it.
    return maker.make(name, entry.source, synth::sound_frames(sound, synth::kSampleRate),
                      [&sound] { return synth::render_sound(sound, synth::kSampleRate); });
}

/// The content folder's music track files, music.yaml first, then music_NAME.yaml by name.
std::vector<std::filesystem::path> music_files(const std::filesystem::path& content_dir) {
    std::vector<std::filesystem::path> tracks;
    // A folder that can't be opened yields no entries instead of throwing; music.yaml is still put
    // on the list below, and loading it then reports the problem.
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(content_dir, error)) {
        const std::string stem = entry.path().stem().string();
        if (entry.path().extension() == ".yaml" && stem.starts_with(std::string(kMusicFile) + "_")) {
            tracks.push_back(entry.path());
        }
    }
    // Directory order is unspecified, so sorting gives the same loading order everywhere.
    // music.yaml lacks the underscore tested above, so it is not listed twice.
    std::sort(tracks.begin(), tracks.end());
    tracks.insert(tracks.begin(), content_dir / (std::string(kMusicFile) + ".yaml"));
    return tracks;
}

}  // namespace

bool load_sound_effects(AssetStore& assets, const std::filesystem::path& file, Log& log,
                        const SoundLoading& how) {
    synth::SynthReader reader(file.string(), log);
    std::optional<YAML::Node> root = parse(file, reader, log);
    if (!root) return false;
    ClipMaker maker(how, log);
    for (const synth::NamedSound& entry : reader.read_sounds(*root)) {
        std::unique_ptr<AudioClip> clip = make_sound(maker, entry, 0);
        // The clip itself is take 0, so a count of 3 adds takes 1 and 2. They travel inside their
        // clip and are not added to the store themselves.
        for (int take = 1; take < entry.sound.takes.count; ++take)
            clip->takes.push_back(make_sound(maker, entry, take));
        assets.add(std::move(clip));
    }
    return reader.error_count() == 0;
}

bool load_music(AssetStore& assets, const std::filesystem::path& file, Log& log, const SoundLoading& how,
                std::string_view clip_name) {
    synth::SynthReader reader(file.string(), log);
    std::optional<YAML::Node> root = parse(file, reader, log);
    if (!root) return false;
    std::optional<synth::MusicDef> music = reader.read_music(*root);
    if (!music) return false;
    ClipMaker maker(how, log);
    // The whole document, dumped back to text, is the definition, so a change to any of its values
    // changes the cache key, but a change to a YAML comment does not.
    assets.add(maker.make(std::string(clip_name), YAML::Dump(*root),
                          synth::music_frames(*music, synth::kSampleRate),
                          [&music] { return synth::render_music(*music, synth::kSampleRate); }));
    return true;
}

bool load_sounds(AssetStore& assets, const std::filesystem::path& content_dir, Log& log,
                 const SoundLoading& how) {
    bool ok = load_sound_effects(assets, content_dir / "sounds.yaml", log, how);
    for (const std::filesystem::path& track : music_files(content_dir)) {
        // load_music stands left of && so that a failure in one file does not keep the later
        // tracks from loading.
        ok = load_music(assets, track, log, how, track.stem().string()) && ok;
    }
    return ok;
}

}  // namespace astral
