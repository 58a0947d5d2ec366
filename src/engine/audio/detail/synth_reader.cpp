/*
 * Reads sounds and music from parsed YAML into plain definitions, reporting a fault with its place
 * and mostly reading on, so that one run shows many of them. read_sounds keeps the sounds that
 * came out whole, while read_music gives back a whole track or nothing. Both work through
 * read_fields, which matches each key of a map to a number's range and target, or else hands it to
 * the caller's KeyReader. Music is read in the order instruments, patterns, sections, arrangement,
 * because each refers by name to entries of the one before and stores them as indices.
 */
#include "engine/audio/detail/synth_reader.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <set>
#include <sstream>

#include "engine/content/content_report.h"
#include "engine/core/log.h"

namespace astral::synth {
namespace {

constexpr float kMaxSeconds = 30;      ///< of a sound and of any time within it
constexpr double kMaxMusicSeconds = 600;
constexpr float kMinFrequency = 1;
constexpr float kMaxFrequency = 44100;  ///< noise may change at every sample
constexpr float kMaxVolume = 4;

constexpr std::string_view kSoundKeys[] = {"volume", "duration", "loop", "takes"};
constexpr int kMaxTakes = 16;
constexpr std::string_view kInstrumentKeys[] = {"volume", "echo"};

bool is_one_of(std::span<const std::string_view> keys, std::string_view key) {
    return std::find(keys.begin(), keys.end(), key) != keys.end();
}

// The same name and index give the same seed at every start, and the last step makes it odd, so it
// is never 0. Index 0 leaves the name's hash as it is; higher ones mix in other bits for the later
// layers.
uint32_t seed_of(std::string_view name, size_t index) {
    uint32_t hash = 2166136261u;
    for (char c : name) hash = (hash ^ static_cast<uint8_t>(c)) * 16777619u;
    return (hash ^ static_cast<uint32_t>(index * 0x9E3779B9u)) | 1u;
}

// Describes what stood in the file for the end of a message; lists and maps are only named by
// kind, as their text could be long.
std::string quoted(const YAML::Node& node) {
    if (node.IsScalar()) return "'" + node.Scalar() + "'";
    if (node.IsSequence()) return "a list";
    return node.IsMap() ? "a map" : "nothing";
}

// Built by appending: GCC 12 warns falsely (-Wrestrict) on a literal added in front of a temporary string.
std::string quoted_key(std::string_view key) { return std::string("'").append(key).append("'"); }

// A stream drops trailing zeros, so a limit reads as 0.95 in a message, where std::to_string would
// give 0.950000.
std::string number_text(float value) {
    std::ostringstream out;
    out << value;
    return out.str();
}

// Where a scalar `item` stands among `names`.
std::optional<size_t> index_of(const std::vector<std::string>& names, const YAML::Node& item) {
    auto found = std::find(names.begin(), names.end(), item.IsScalar() ? item.Scalar() : std::string());
    if (found == names.end()) return std::nullopt;
    return static_cast<size_t>(found - names.begin());
}

}  // namespace

// YAML marks count lines and columns from 0, editors from 1, hence the + 1 on both. Each call also
// raises errors_, so the count matches the errors logged through here.
void SynthReader::error(const YAML::Mark& mark, std::string_view message) {
    ++errors_;
    log_.error(format_error({file_, mark.line + 1, mark.column + 1, std::string(message)}));
}

// ---- values ---------------------------------------------------------------------------------------------------

bool SynthReader::read_fields(const YAML::Node& map, std::string_view what, std::span<const FloatField> fields,
                              const KeyReader& other_keys) {
    if (!map.IsMap()) {
        error(map.Mark(), std::string(what) + " must be a map of settings");
        return false;
    }
    // The loop goes on after a fault so that every entry is looked at. In the lines below, the
    // reading call stands to the left of `&& ok`; the other way round, the first fault would keep
    // later values from being read.
    bool ok = true;
    for (const auto& entry : map) {
        const std::string key = entry.first.Scalar();
        auto field = std::find_if(fields.begin(), fields.end(), [&](const FloatField& f) { return f.key == key; });
        if (field != fields.end()) {
            ok = read_number(entry.second, key, field->min, field->max, *field->target) && ok;
        } else if (std::optional<bool> read = other_keys ? other_keys(key, entry.second) : std::nullopt) {
            // A KeyReader answers in three ways: true for a key read well, false for a known key
            // whose value was faulty and already reported, and no value for a key it doesn't know.
            // Only the last leads to the unknown-key error, so one fault isn't reported twice.
            ok = *read && ok;
        } else {
            error(entry.first.Mark(), "unknown key '" + key + "' in " + std::string(what));
            ok = false;
        }
    }
    return ok;
}

// Both limits are allowed values. `out` is written only on success, so after a fault the target
// keeps the default it had. The test for finite values matters because YAML can spell infinity and
// not-a-number as floats.
bool SynthReader::read_number(const YAML::Node& node, std::string_view key, float min, float max, float& out) {
    float value = 0;
    if (node.IsScalar() && YAML::convert<float>::decode(node, value) && std::isfinite(value) && value >= min &&
        value <= max) {
        out = value;
        return true;
    }
    error(node.Mark(), quoted_key(key) + " must be a number from " + number_text(min) + " to " +
                           number_text(max) + ", not " + quoted(node));
    return false;
}

bool SynthReader::read_int(const YAML::Node& node, std::string_view key, int min, int max, int& out) {
    int value = 0;
    // The whole text must be an integer: 2.5 fails to decode and is reported, not cut to 2.
    if (node.IsScalar() && YAML::convert<int>::decode(node, value) && value >= min && value <= max) {
        out = value;
        return true;
    }
    error(node.Mark(), quoted_key(key) + " must be a whole number from " + std::to_string(min) + " to " +
                           std::to_string(max) + ", not " + quoted(node));
    return false;
}

bool SynthReader::read_frequency(const YAML::Node& node, float& out) {
    if (node.IsScalar()) {
        // A note name is tried first; text that isn't one is then read as a number of Hz. Lists
        // and maps skip both and end at the error below, as does a number out of range.
        if (std::optional<float> note = note_frequency(node.Scalar())) {
            out = *note;
            return true;
        }
        float hz = 0;
        if (YAML::convert<float>::decode(node, hz) && hz >= kMinFrequency && hz <= kMaxFrequency) {
            out = hz;
            return true;
        }
    }
    error(node.Mark(), "a frequency is a number of Hz from 1 to 44100 or a note such as A4, C#3 or Bb2, not " +
                           quoted(node));
    return false;
}

// Reads one value or a pair. A single 440 sets start and end to 440, which is no sweep at all;
// [880, 220] sets start 880 and end 220. `notes` decides whether note names are allowed:
// read_layer passes true for freq and false for lowpass. After a fault in the second value `start`
// has already changed, so a caller must drop the result when this returns false.
bool SynthReader::read_sweep(const YAML::Node& node, std::string_view key, bool notes, float& start, float& end) {
    auto one = [&](const YAML::Node& value, float& out) {
        return notes ? read_frequency(value, out) : read_number(value, key, kMinFrequency, kMaxFrequency, out);
    };
    if (node.IsScalar()) {
        if (!one(node, start)) return false;
        end = start;
        return true;
    }
    // `one` reports its own faults, so a bad value inside a pair returns here without the message
    // about the shape.
    if (node.IsSequence() && node.size() == 2) return one(node[0], start) && one(node[1], end);
    error(node.Mark(), quoted_key(key) + " is one value or [start, end]");
    return false;
}

bool SynthReader::read_wave(const YAML::Node& node, Waveform& out) {
    static constexpr std::pair<std::string_view, Waveform> kWaves[] = {{"square", Waveform::square},
                                                                       {"saw", Waveform::saw},
                                                                       {"sine", Waveform::sine},
                                                                       {"triangle", Waveform::triangle},
                                                                       {"noise", Waveform::noise}};
    for (const auto& [name, wave] : kWaves) {
        if (node.IsScalar() && node.Scalar() == name) {
            out = wave;
            return true;
        }
    }
    error(node.Mark(), "unknown wave " + quoted(node) + " (use square, saw, sine, triangle or noise)");
    return false;
}

// Without a KeyReader, any key but rate and depth is unknown. Only the depth's limit is the
// caller's: read_layer allows 24 for a vibrato and 1 for a tremolo.
bool SynthReader::read_modulation(const YAML::Node& node, std::string_view key, float max_depth, Modulation& out) {
    const FloatField fields[] = {{"rate", 0, 100, &out.rate}, {"depth", 0, max_depth, &out.depth}};
    return read_fields(node, quoted_key(key) + " (rate, depth)", fields, nullptr);
}

// ---- sounds ---------------------------------------------------------------------------------------------------

std::optional<ToneLayer> SynthReader::read_layer(const YAML::Node& node, uint32_t seed, bool needs_freq,
                                                 std::span<const std::string_view> owner_keys) {
    ToneLayer layer;
    layer.seed = seed;
    bool have_wave = false;
    // Each target points into the local `layer`, so values land there as they are read and `layer`
    // must outlive the read_fields call. Keys missing from the file leave their defaults.
    const FloatField fields[] = {{"sweep_time", 0, kMaxSeconds, &layer.sweep_time},
                                 {"detune", -4800, 4800, &layer.detune},
                                 {"duty", 0.01f, 0.99f, &layer.duty},
                                 {"attack", 0, kMaxSeconds, &layer.envelope.attack},
                                 {"sustain", 0, kMaxSeconds, &layer.envelope.sustain},
                                 {"decay", 0, kMaxSeconds, &layer.envelope.decay},
                                 {"resonance", 0.1f, 20, &layer.resonance},
                                 {"highpass", 0, 20000, &layer.highpass},
                                 {"at", 0, kMaxSeconds, &layer.delay},
                                 {"volume", 0, kMaxVolume, &layer.volume}};
    // Written inline in its owner, the layer leaves the owner's keys (a sound's volume, say) to the owner.
    std::vector<FloatField> own_fields;
    for (const FloatField& f : fields) {
        // For the sound {wave: sine, freq: A4, volume: 0.5} the 0.5 has gone to the sound, and the
        // layer keeps its default volume. In a list of layers owner_keys is empty, so there a
        // volume is the layer's own.
        if (!is_one_of(owner_keys, f.key)) own_fields.push_back(f);
    }
    bool ok = read_fields(node, "a layer", own_fields, [&](const std::string& key, const YAML::Node& value) {
        // The owner has read and checked these keys in its own pass over the same map; here they
        // only have to count as known.
        if (is_one_of(owner_keys, key)) return std::optional<bool>(true);
        if (key == "wave") {
            // Set before the value is read, so that a misspelt wave is reported as unknown and not
            // as missing, too.
            have_wave = true;
            return std::optional<bool>(read_wave(value, layer.wave));
        }
        if (key == "freq") return std::optional<bool>(read_sweep(value, key, true, layer.freq_start, layer.freq_end));
        if (key == "lowpass") {
            return std::optional<bool>(read_sweep(value, key, false, layer.lowpass_start, layer.lowpass_end));
        }
        if (key == "vibrato") return std::optional<bool>(read_modulation(value, key, 24, layer.vibrato));
        if (key == "tremolo") return std::optional<bool>(read_modulation(value, key, 1, layer.tremolo));
        // No value makes read_fields report the key. For an inline layer this is where a misspelt
        // key is caught, since the owner lets it pass.
        return std::optional<bool>();
    });
    // These two checks run only on a layer without faults so far, so that one mistake doesn't draw
    // a second message about what it left unset.
    if (ok && !have_wave) {
        error(node.Mark(), "a layer needs a wave (square, saw, sine, triangle or noise)");
        ok = false;
    }
    // A layer without a freq takes its pitch from the note being played. A sound has no notes, so
    // read_sound asks for a freq here, while read_instrument doesn't.
    if (ok && needs_freq && layer.follows_note()) {
        error(node.Mark(), "a layer of a sound needs a freq");
        ok = false;
    }
    return ok ? std::optional<ToneLayer>(layer) : std::nullopt;
}

bool SynthReader::read_layers(const YAML::Node& node, std::string_view name, bool needs_freq,
                              std::span<const std::string_view> owner_keys, std::vector<ToneLayer>& out) {
    // The owner must be a map by now, as both callers make sure. Looking a key up in a const node
    // doesn't add it, so a missing `layers` leaves the map as it was.
    const YAML::Node layers = node["layers"];
    if (!layers) {
        // An inline layer counts as index 0, so moving it into a list of one keeps its seed.
        std::optional<ToneLayer> layer = read_layer(node, seed_of(name, 0), needs_freq, owner_keys);
        if (layer) out.push_back(*layer);
        return layer.has_value();
    }
    if (!layers.IsSequence() || layers.size() == 0) {
        error(layers.Mark(), "'layers' must be a list of one or more layers");
        return false;
    }
    bool ok = true;
    for (size_t i = 0; i < layers.size(); ++i) {
        std::optional<ToneLayer> layer = read_layer(layers[i], seed_of(name, i), needs_freq, {});
        // Good layers are added even when another is faulty, so after a return of false `out` may
        // be partly filled; the callers then throw the whole definition away.
        if (layer) out.push_back(*layer);
        ok = layer.has_value() && ok;
    }
    return ok;
}

std::optional<SoundDef> SynthReader::read_sound(const YAML::Node& node, const std::string& name) {
    SoundDef sound;
    // Without `layers`, the sound's map doubles as its only layer and is read twice: here for the
    // sound's keys, then in read_layer for the rest. With `layers`, a wave or freq beside the list
    // belongs to nobody and is reported as unknown.
    const bool inline_layer = node.IsMap() && !node["layers"];
    const FloatField fields[] = {{"volume", 0, kMaxVolume, &sound.volume},
                                 {"duration", 0, kMaxSeconds, &sound.duration}};
    bool ok = read_fields(node, "sound '" + name + "'", fields, [&](const std::string& key, const YAML::Node& value) {
        if (key == "loop") {
            const bool read = value.IsScalar() && YAML::convert<bool>::decode(value, sound.loop);
            if (!read) error(value.Mark(), "'loop' must be true or false, not " + quoted(value));
            return std::optional<bool>(read);
        }
        if (key == "takes") return std::optional<bool>(read_takes(value, sound.takes));
        // Written inline, the layer reads (and checks) every other key.
        if (key == "layers" || inline_layer) return std::optional<bool>(true);
        return std::optional<bool>();
    });
    // read_fields has reported this already; the lookup of `layers` further on needs a map.
    if (!node.IsMap()) return std::nullopt;
    // Runs even when the sound's own keys had faults, so that the faults of its layers are
    // reported in the same run.
    ok = read_layers(node, name, true, kSoundKeys, sound.layers) && ok;
    // The limits above hold for one time each; how long the sound lasts as a whole is known only
    // once every layer has been read, and is measured only when all of them are good.
    if (ok && sound_length(sound) > kMaxSeconds) {
        error(node.Mark(), "sound '" + name + "' lasts " + number_text(sound_length(sound)) +
                               " s; a sound lasts at most 30 s");
        ok = false;
    }
    return ok ? std::optional<SoundDef>(sound) : std::nullopt;
}

std::vector<NamedSound> SynthReader::read_sounds(const YAML::Node& root) {
    std::vector<NamedSound> sounds;
    if (!root.IsMap()) {
        error(root.Mark(), "the sounds file is a map of sound names to sounds");
        return sounds;
    }
    std::set<std::string> seen;
    for (const auto& entry : root) {
        const std::string name = entry.first.Scalar();
        if (name == "music" || name.starts_with("music_")) {  // the tracks of music.yaml and music_NAME.yaml
            error(entry.first.Mark(), "the clip name '" + name + "' belongs to " +
                                          (name == "music" ? "the music track" : "a music track") +
                                          "; rename this sound");
            continue;
        }
        // The name is taken before the sound is read, so a second definition is turned down even
        // if the first had faults. Unlike in read_named, the repeated entry is skipped without
        // being read, and the first one stays.
        if (!seen.insert(name).second) {
            error(entry.first.Mark(), "sound '" + name + "' is defined twice");
            continue;
        }
        if (std::optional<SoundDef> sound = read_sound(entry.second, name)) {
            // The third member is the sound's node written out again as text, which holds no
            // comments, so editing a comment in the file leaves it unchanged.
            sounds.push_back({name, *sound, YAML::Dump(entry.second)});
        }
    }
    return sounds;
}

bool SynthReader::read_takes(const YAML::Node& node, Takes& out) {
    const FloatField fields[] = {{"pitch", 0, 1200, &out.pitch}, {"volume", 0, 0.5f, &out.volume}};
    return read_fields(node, "'takes' (count, pitch, volume)", fields,
                       [&](const std::string& key, const YAML::Node& v) {
                           // The count is read apart from the other two because it must be whole:
                           // 1 to 16.
                           if (key == "count")
                               return std::optional<bool>(read_int(v, key, 1, kMaxTakes, out.count));
                           return std::optional<bool>();
                       });
}

// ---- music ----------------------------------------------------------------------------------------------------

bool SynthReader::read_echo(const YAML::Node& node, Echo& out) {
    const FloatField fields[] = {{"feedback", 0, 0.95f, &out.feedback}, {"mix", 0, 1, &out.mix}};
    return read_fields(node, "'echo' (steps, feedback, mix)", fields,
                       [&](const std::string& key, const YAML::Node& value) {
                           if (key != "steps") return std::optional<bool>();
                           return std::optional<bool>(read_int(value, key, 0, 64, out.steps));
                       });
}

std::optional<Instrument> SynthReader::read_instrument(const YAML::Node& node, const std::string& name) {
    Instrument instrument;
    // As in read_sound, an instrument without `layers` is its own single layer, and keys other
    // than volume and echo are left for read_layer to judge.
    const bool inline_layer = node.IsMap() && !node["layers"];
    const FloatField fields[] = {{"volume", 0, kMaxVolume, &instrument.volume}};
    bool ok = read_fields(node, "instrument '" + name + "'", fields,
                          [&](const std::string& key, const YAML::Node& value) {
                              if (key == "echo") return std::optional<bool>(read_echo(value, instrument.echo));
                              if (key == "layers" || inline_layer) return std::optional<bool>(true);
                              return std::optional<bool>();
                          });
    if (!node.IsMap()) return std::nullopt;
    // `false` lets a layer go without a freq, which read_steps then looks at to tell whether the
    // instrument can play hits.
    ok = read_layers(node, name, false, kInstrumentKeys, instrument.layers) && ok;
    return ok ? std::optional<Instrument>(instrument) : std::nullopt;
}

// A pattern's steps are one text of tokens, one a step: a note (A3) or a chord (A3+C4+E4), a hit of an instrument
// with its own pitch (x, or o for a soft one), a rest (.), or a hold (-) that lengthens what sounds; a token with
// *N after it stands for N steps of it (.*16: a bar of rest). Bars may be marked with | for reading.
bool SynthReader::read_steps(const YAML::Node& node, const std::string& name, const Instrument& instrument,
                             float gain, Pattern& out) {
    if (!node.IsScalar()) {
        error(node.Mark(), "the steps of pattern '" + name + "' are one text of tokens such as \"A2 . - x\"");
        return false;
    }
    // True when no layer waits for a note. One layer without a freq is enough to forbid x and o,
    // as it would have no pitch for them. An instrument without layers passes as well, so hits on
    // one that stands in for a faulty entry draw no further error.
    const bool has_own_pitch = std::none_of(instrument.layers.begin(), instrument.layers.end(),
                                            [](const ToneLayer& layer) { return layer.follows_note(); });
    bool ok = true;
    int step = 0;
    // Reads `step` at the moment of the call and counts from 1 in the message, so `step` must be
    // set right before each use. The mark is that of the whole text, which is why the message
    // names the step.
    auto fault = [&](const std::string& what) {
        error(node.Mark(), "pattern '" + name + "', step " + std::to_string(step + 1) + ": " + what);
        ok = false;
    };
    std::vector<std::string> steps;
    std::istringstream tokens(node.Scalar());
    for (std::string token; tokens >> token;) {
        if (token == "|") continue;
        int repeats = 1;
        if (const size_t star = token.find('*'); star != std::string::npos) {
            const std::string count = token.substr(star + 1);
            token.resize(star);
            const char* const last = count.data() + count.size();
            const auto [end, fault_code] = std::from_chars(count.data(), last, repeats);
            // std::from_chars stops at the first character that is no digit, so `4x` yields 4
            // without an error code; only comparing `end` with `last` catches it.
            if (fault_code != std::errc() || end != last || repeats < 1 || repeats > 1024) {
                // The token would have taken the next free step, so that is the one the message
                // names.
                step = static_cast<int>(steps.size());
                fault("'*" + count + "' must repeat a token 1 to 1024 times");
                // Goes on with a single step, so that the tokens after it are still read and their
                // faults reported.
                repeats = 1;
            }
        }
        // Repeats are written out before any note is made, so that a step is simply an index. `A3
        // -*3 .` becomes A3, -, -, -, . and gives one note at step 0 of length 1 + 3 = 4 in a
        // pattern of 5 steps. `A3*4` is instead four notes of length 1.
        steps.insert(steps.end(), static_cast<size_t>(repeats), token);
    }
    // Indices and not pointers, because out.notes grows and may move its elements. A rest empties
    // the list, a hit or a note replaces it, and a hold leaves it alone, so several holds in a row
    // lengthen the same notes.
    std::vector<size_t> sounding;  ///< indices in out.notes of what the last step started
    for (step = 0; step < static_cast<int>(steps.size()); ++step) {
        const std::string& token = steps[static_cast<size_t>(step)];
        if (token == ".") {
            sounding.clear();
        } else if (token == "-") {
            if (sounding.empty()) fault("'-' holds a note, but none sounds before it");
            for (size_t i : sounding) ++out.notes[i].length;
        } else if (token == "x" || token == "o") {
            if (!has_own_pitch) fault("a hit needs an instrument whose every layer has its own freq; give a note");
            // Taken before the push_back below, the size is the index that the new note will get.
            sounding = {out.notes.size()};
            // The frequency stays 0 because the layers bring their own. A soft hit has half the
            // gain: with a pattern volume of 0.8, x plays at 0.8 and o at 0.4.
            out.notes.push_back({step, 1, 0, token == "x" ? gain : gain * 0.5f});
        } else {
            sounding.clear();
            std::istringstream chord(token);
            // `A3+C4+E4` adds three notes at the same step and lists all three as sounding, so a
            // following hold lengthens the whole chord. A part that is no note is reported and
            // left out, and the rest of the chord is still read.
            for (std::string note; std::getline(chord, note, '+');) {
                std::optional<float> frequency = note_frequency(note);
                if (!frequency) {
                    fault("'" + note + "' is not a note (A3, F#2, Bb4), a hit (x, o), a rest (.) or a hold (-)");
                    continue;
                }
                sounding.push_back(out.notes.size());
                out.notes.push_back({step, 1, *frequency, gain});
            }
        }
    }
    // The loop leaves `step` at the number of steps, so rests at the end count towards the length
    // although they make no note. Bar marks were dropped earlier and take no step.
    out.length = step;
    if (step == 0) fault("a pattern needs at least one step");
    return ok;
}

std::optional<Pattern> SynthReader::read_pattern(const YAML::Node& node, const std::string& name,
                                                 const MusicDef& music,
                                                 const std::vector<std::string>& instrument_names) {
    Pattern pattern;
    float gain = 1;
    // The two nodes are only set aside here and read after the whole map: the steps depend on the
    // instrument and on the volume, which may stand below them in the file.
    YAML::Node instrument, steps;
    const FloatField fields[] = {{"volume", 0, kMaxVolume, &gain}};
    bool ok = read_fields(node, "pattern '" + name + "'", fields, [&](const std::string& key, const YAML::Node& v) {
        if (key == "instrument") instrument = v;
        else if (key == "steps") steps = v;
        else return std::optional<bool>();
        return std::optional<bool>(true);
    });
    if (!node.IsMap()) return std::nullopt;
    if (!instrument || !steps) {
        error(node.Mark(), "pattern '" + name + "' needs an instrument and its steps");
        return std::nullopt;
    }
    // The position among the names is also the position in music.instruments, because read_music
    // adds one entry there for each name, faulty or not. The lookup of the instrument below relies
    // on this.
    std::optional<size_t> index = index_of(instrument_names, instrument);
    if (!index) {
        error(instrument.Mark(), "unknown instrument " + quoted(instrument) + " in pattern '" + name + "'");
        return std::nullopt;
    }
    pattern.instrument = *index;
    ok = read_steps(steps, name, music.instruments[pattern.instrument], gain, pattern) && ok;
    return ok ? std::optional<Pattern>(pattern) : std::nullopt;
}

std::optional<Section> SynthReader::read_section(const YAML::Node& node, const std::string& name,
                                                 const std::vector<std::string>& pattern_names) {
    Section section;
    bool have_play = false;
    bool ok = read_fields(node, "section '" + name + "'", {}, [&](const std::string& key, const YAML::Node& value) {
        if (key == "bars") return std::optional<bool>(read_int(value, key, 1, 256, section.bars));
        if (key != "play") return std::optional<bool>();
        // Set before the list is checked, so that a `play` of the wrong kind gives one error and
        // not a second one about a missing key.
        have_play = true;
        if (!value.IsSequence()) {
            error(value.Mark(), "'play' is a list of pattern names");
            return std::optional<bool>(false);
        }
        bool known = true;
        // Patterns are stored as indices in the order written. Unknown names are reported one by
        // one, and an empty list is accepted.
        for (const YAML::Node& item : value) {
            if (std::optional<size_t> index = index_of(pattern_names, item)) {
                section.patterns.push_back(*index);
            } else {
                error(item.Mark(), "unknown pattern " + quoted(item) + " in section '" + name + "'");
                known = false;
            }
        }
        return std::optional<bool>(known);
    });
    if (ok && !have_play) {
        error(node.Mark(), "section '" + name + "' needs 'play', the list of its patterns");
        ok = false;
    }
    return ok ? std::optional<Section>(section) : std::nullopt;
}

bool SynthReader::read_named(const YAML::Node& node, std::string_view what, std::vector<std::string>& names,
                             const std::function<bool(const std::string&, const YAML::Node&)>& read) {
    if (!node.IsMap()) {
        const std::string kind(what);
        error(node.Mark(), "the " + kind + "s are a map of names to " + kind + "s");
        return false;
    }
    bool ok = true;
    for (const auto& entry : node) {
        const std::string name = entry.first.Scalar();
        if (std::find(names.begin(), names.end(), name) != names.end()) {
            error(entry.first.Mark(), std::string(what) + " '" + name + "' is defined twice");
            ok = false;
        }
        // A repeated name is added and read like any other, so that `names` and the vector filled
        // by `read` stay equally long and an index fits both. References find the first of the
        // two, but the false result still rejects the music.
        names.push_back(name);
        ok = read(name, entry.second) && ok;
    }
    return ok;
}

bool SynthReader::read_arrangement(const YAML::Node& node, const std::vector<std::string>& section_names,
                                   std::vector<size_t>& out) {
    if (!node.IsSequence() || node.size() == 0) {
        error(node.Mark(), "the arrangement is a list of one or more section names");
        return false;
    }
    bool ok = true;
    // A section may be named many times: with sections intro and verse, the list [intro, verse,
    // verse] becomes 0, 1, 1.
    for (const YAML::Node& item : node) {
        if (std::optional<size_t> index = index_of(section_names, item)) {
            out.push_back(*index);
        } else {
            error(item.Mark(), "unknown section " + quoted(item) + " in the arrangement");
            ok = false;
        }
    }
    return ok;
}

std::optional<MusicDef> SynthReader::read_music(const YAML::Node& root) {
    MusicDef music;
    constexpr std::string_view kParts[] = {"instruments", "patterns", "sections", "arrangement"};
    const FloatField fields[] = {{"tempo", 20, 400, &music.tempo}, {"volume", 0, kMaxVolume, &music.volume}};
    bool ok = read_fields(root, "the music", fields, [&](const std::string& key, const YAML::Node& value) {
        if (key == "steps_per_beat") return std::optional<bool>(read_int(value, key, 1, 16, music.steps_per_beat));
        if (key == "beats_per_bar") return std::optional<bool>(read_int(value, key, 1, 16, music.beats_per_bar));
        // The four parts are only accepted as known keys in this pass; they are read below in a
        // fixed order, whatever their order in the file.
        if (is_one_of(kParts, key)) return std::optional<bool>(true);
        return std::optional<bool>();
    });
    if (!root.IsMap()) return std::nullopt;
    // Every missing part gets its own error before the function gives up, so that they can all be
    // added at once.
    for (std::string_view part : kParts) {
        if (!root[std::string(part)]) {
            error(root.Mark(), "the music needs " + quoted_key(part));
            ok = false;
        }
    }
    // A fault in the tempo or another top-level setting ends the reading here as well, before any
    // instrument or pattern is looked at.
    if (!ok) return std::nullopt;

    // Entries with a fault keep their place (as defaults), so that later references to them do not fail too.
    std::vector<std::string> instruments, patterns, sections;
    // The call stands before `&& ok`, here and for the other parts, so each is read even after an
    // earlier one failed. read_named adds the name and then calls the lambda, which adds exactly
    // one instrument, and so the two lists stay in step.
    ok = read_named(root["instruments"], "instrument", instruments, [&](const std::string& name, const YAML::Node& n) {
        std::optional<Instrument> instrument = read_instrument(n, name);
        music.instruments.push_back(instrument.value_or(Instrument{}));
        return instrument.has_value();
    }) && ok;
    ok = read_named(root["patterns"], "pattern", patterns, [&](const std::string& name, const YAML::Node& n) {
        // Needs every instrument in place: read_steps looks at the layers of the one the pattern
        // names to decide whether hits are allowed.
        std::optional<Pattern> pattern = read_pattern(n, name, music, instruments);
        music.patterns.push_back(pattern.value_or(Pattern{}));
        return pattern.has_value();
    }) && ok;
    ok = read_named(root["sections"], "section", sections, [&](const std::string& name, const YAML::Node& n) {
        std::optional<Section> section = read_section(n, name, patterns);
        music.sections.push_back(section.value_or(Section{}));
        return section.has_value();
    }) && ok;
    ok = read_arrangement(root["arrangement"], sections, music.arrangement) && ok;
    // Measured only when all went well, because entries left as defaults would make the length
    // meaningless.
    if (ok && music_length(music) > kMaxMusicSeconds) {
        error(root["arrangement"].Mark(), "the music lasts " + number_text(static_cast<float>(music_length(music))) +
                                              " s; it lasts at most 600 s");
        ok = false;
    }
    return ok ? std::optional<MusicDef>(music) : std::nullopt;
}

}  // namespace astral::synth
