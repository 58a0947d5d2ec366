#pragma once
// Reads sound and music definitions from YAML. Every fault is logged as an error naming the file, line and column
// with what to fix; a sound or a music with a fault is left out, and reading goes on to find the others.

#include <yaml-cpp/yaml.h>

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/audio/music.h"
#include "engine/audio/synth.h"

namespace astral {
class Log;
}

namespace astral::synth {

struct NamedSound {
    std::string name;
    SoundDef sound;
    std::string source;  ///< the definition as written, in canonical form: what its rendering depends on
};

class SynthReader {
public:
    SynthReader(std::string file, Log& log) : file_(std::move(file)), log_(log) {}

    /// A map of sound names to sounds; the sounds without faults, in the order written.
    std::vector<NamedSound> read_sounds(const YAML::Node& root);
    /// The whole music file, or nothing when it has a fault.
    std::optional<MusicDef> read_music(const YAML::Node& root);

    size_t error_count() const { return errors_; }
    void error(const YAML::Mark& mark, std::string_view message);

private:
    struct FloatField {
        std::string_view key;
        float min;
        float max;
        float* target;
    };
    /// Reads a key the field table does not know; nothing: not such a key either.
    using KeyReader = std::function<std::optional<bool>(const std::string& key, const YAML::Node& value)>;

    bool read_fields(const YAML::Node& map, std::string_view what, std::span<const FloatField> fields,
                     const KeyReader& other_keys);
    bool read_number(const YAML::Node& node, std::string_view key, float min, float max, float& out);
    bool read_int(const YAML::Node& node, std::string_view key, int min, int max, int& out);
    bool read_frequency(const YAML::Node& node, float& out);
    bool read_sweep(const YAML::Node& node, std::string_view key, bool notes, float& start, float& end);
    bool read_wave(const YAML::Node& node, Waveform& out);
    bool read_modulation(const YAML::Node& node, std::string_view key, float max_depth, Modulation& out);
    std::optional<ToneLayer> read_layer(const YAML::Node& node, uint32_t seed, bool needs_freq,
                                        std::span<const std::string_view> owner_keys);
    /// The node's `layers`, or the node itself read as a single layer.
    bool read_layers(const YAML::Node& node, std::string_view name, bool needs_freq,
                     std::span<const std::string_view> owner_keys, std::vector<ToneLayer>& out);
    std::optional<SoundDef> read_sound(const YAML::Node& node, const std::string& name);

    std::optional<Instrument> read_instrument(const YAML::Node& node, const std::string& name);
    bool read_echo(const YAML::Node& node, Echo& out);
    bool read_takes(const YAML::Node& node, Takes& out);
    std::optional<Pattern> read_pattern(const YAML::Node& node, const std::string& name, const MusicDef& music,
                                        const std::vector<std::string>& instrument_names);
    bool read_steps(const YAML::Node& node, const std::string& name, const Instrument& instrument, float gain,
                    Pattern& out);
    std::optional<Section> read_section(const YAML::Node& node, const std::string& name,
                                        const std::vector<std::string>& pattern_names);
    /// A map of named entries; `read` returns whether the entry was sound.
    bool read_named(const YAML::Node& node, std::string_view what, std::vector<std::string>& names,
                    const std::function<bool(const std::string&, const YAML::Node&)>& read);
    bool read_arrangement(const YAML::Node& node, const std::vector<std::string>& section_names,
                          std::vector<size_t>& out);

    std::string file_;
    Log& log_;
    size_t errors_ = 0;
};

}  // namespace astral::synth
