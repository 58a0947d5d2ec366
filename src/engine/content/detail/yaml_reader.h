#pragma once
// Reading one content file: parsing, map entries with their places, and the plain values every content file
// shares (booleans, numbers, strings, vectors, colours, limits). Each fault becomes a ContentError with the
// place of the offending node and what was expected there; the readers return false and leave the value
// alone.

#include <yaml-cpp/yaml.h>

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/content/content_report.h"
#include "engine/math/vec.h"

namespace astral::content_detail {

/// A node with the place to blame for it: its own mark, or its key's when the node is empty.
struct Located {
    YAML::Node node;
    YAML::Mark mark;
};

/// One entry of a YAML map, in file order.
struct MapEntry {
    std::string key;
    YAML::Mark key_mark;
    Located value;
};

/// "a map", "a sequence", "nothing" or the quoted scalar: what was found instead of what was expected.
std::string describe(const YAML::Node& node);
/// The entry with `key`, or null.
const MapEntry* find_entry(std::span<const MapEntry> entries, std::string_view key);
/// "a, b or c".
std::string list_names(std::span<const std::string_view> names);

class YamlReader {
public:
    YamlReader(std::string file, std::vector<ContentError>& errors)
        : file_(std::move(file)), errors_(&errors) {}

    const std::string& file() const { return file_; }
    void error(const YAML::Mark& mark, std::string message);
    size_t error_count() const { return errors_->size(); }

    /// The one document of `text`, or nullopt after an error for malformed YAML or more than one document.
    std::optional<YAML::Node> parse(const std::string& text);
    /// The place of the start of the file, for faults of a whole file.
    static YAML::Mark file_start();

    /// The entries of a map; a duplicate key is an error and only its first entry is kept. False when `value`
    /// is not a map (an error naming `what`).
    bool entries(const Located& value, std::string_view what, std::vector<MapEntry>& out);
    /// The items of a sequence, each located. False (an error) when `value` is not a sequence.
    bool items(const Located& value, std::string_view what, std::vector<Located>& out);
    void unknown_key(const MapEntry& entry, std::string_view owner, std::span<const std::string_view> known);

    bool read_bool(const Located& value, std::string_view what, bool& out);
    bool read_int(const Located& value, std::string_view what, int& out);
    /// An integer in [min, max].
    bool read_int_in(const Located& value, std::string_view what, int min, int max, int& out);
    bool read_float(const Located& value, std::string_view what, float& out);
    /// Any scalar; an empty node is an error (an empty string is written "").
    bool read_string(const Located& value, std::string_view what, std::string& out);
    bool read_vec2(const Located& value, std::string_view what, Vec2& out);
    bool read_vec3(const Located& value, std::string_view what, Vec3& out);
    bool read_color(const Located& value, std::string_view what, Color& out);
    bool read_limit(const Located& value, std::string_view what, Limit& out);

private:
    bool expected(const Located& value, std::string_view what, std::string_view expectation);
    bool read_floats(const Located& value, std::string_view what, std::span<float> out, size_t min_count,
                     std::string_view expectation);
    bool parse_float(const Located& value, float& out) const;

    std::string file_;
    std::vector<ContentError>* errors_;
};

}  // namespace astral::content_detail
