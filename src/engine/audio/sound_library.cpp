#include "engine/audio/sound_library.h"

#include <yaml-cpp/yaml.h>

#include <memory>
#include <optional>

#include "engine/audio/audio_clip.h"
#include "engine/audio/detail/synth_reader.h"
#include "engine/audio/music.h"
#include "engine/core/asset.h"
#include "engine/core/log.h"

namespace astral {
namespace {

std::optional<YAML::Node> parse(const std::filesystem::path& file, synth::SynthReader& reader, Log& log) {
    try {
        return YAML::LoadFile(file.string());
    } catch (const YAML::BadFile&) {
        log.error(file.string() + ": can't read the file");
    } catch (const YAML::Exception& e) {
        reader.error(e.mark, e.msg);
    }
    return std::nullopt;
}

void add_clip(AssetStore& assets, std::string name, std::vector<float> samples) {
    auto clip = std::make_unique<AudioClip>();
    clip->name = std::move(name);
    clip->samples = std::move(samples);
    clip->sample_rate = synth::kSampleRate;
    assets.add(std::move(clip));
}

}  // namespace

bool load_sound_effects(AssetStore& assets, const std::filesystem::path& file, Log& log) {
    synth::SynthReader reader(file.string(), log);
    std::optional<YAML::Node> root = parse(file, reader, log);
    if (!root) return false;
    for (synth::NamedSound& entry : reader.read_sounds(*root)) {
        add_clip(assets, entry.name, synth::render_sound(entry.sound, synth::kSampleRate));
    }
    return reader.error_count() == 0;
}

bool load_music(AssetStore& assets, const std::filesystem::path& file, Log& log) {
    synth::SynthReader reader(file.string(), log);
    std::optional<YAML::Node> root = parse(file, reader, log);
    if (!root) return false;
    std::optional<synth::MusicDef> music = reader.read_music(*root);
    if (!music) return false;
    add_clip(assets, "music", synth::render_music(*music, synth::kSampleRate));
    return true;
}

bool load_sounds(AssetStore& assets, const std::filesystem::path& content_dir, Log& log) {
    const bool effects = load_sound_effects(assets, content_dir / "sounds.yaml", log);
    const bool music = load_music(assets, content_dir / "music.yaml", log);
    return effects && music;
}

}  // namespace astral
