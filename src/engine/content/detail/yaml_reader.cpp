/*
 * Turns the nodes of one parsed YAML file into engine values and collects a located error for what
 * does not fit. Text goes through parse, and callers then split maps with entries and sequences
 * with items, which pair each node with a mark to blame, and hand those pairs to the read
 * functions. A failed read ends in expected, which appends to the shared error list and yields
 * false. Values are built in locals or checked first, so a failed read leaves the caller's output
 * as it was.
 */
#include "engine/content/detail/yaml_reader.h"

#include <charconv>
#include <cmath>
#include <set>

#include "engine/core/number_text.h"

namespace astral::content_detail {
namespace {

// Longer scalars are cut to this many characters before "..." is added, so a long text in a file
// can't swamp an error message.
constexpr size_t kLongestShownScalar = 40;

// yaml-cpp tags a quoted or block scalar "!" and an untagged plain one "?". This is how 12 counts
// as a number while "12" in quotes stays a string.
bool is_plain(const YAML::Node& node) {
    return node.Tag() != "!";
}

// An empty value has no useful place of its own, and a negative line means yaml-cpp knows none.
// The fallback is the mark of the key or the enclosing node.
YAML::Mark mark_or(const YAML::Node& node, const YAML::Mark& fallback) {
    YAML::Mark mark = node.Mark();
    return node.IsNull() || mark.line < 0 ? fallback : mark;
}

// The whole text must be consumed, so "12px" fails, and a value too big for int fails through ec.
bool parse_int_text(std::string_view text, int& out) {
    // from_chars accepts a minus sign but no plus, so a leading plus is dropped first.
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc{} && end == text.data() + text.size();
}

// Returns -1 for a character that is no hex digit; callers must test for it before combining
// digits.
int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

/// "#RRGGBB" or "#RRGGBBAA".
bool parse_hex_color(std::string_view text, Color& out) {
    if (text.size() != 7 && text.size() != 9) return false;
    if (text.front() != '#') return false;
    // Alpha starts at 1 and keeps that value for the seven-character form, which fills only three
    // channels.
    float channels[4] = {1, 1, 1, 1};
    // Seven characters give i = 0 to 2 and nine give 0 to 3, so both digits of a pair are within
    // the text. "#FF8000" becomes 1, 128 / 255 (about 0.502) and 0.
    for (size_t i = 0; i * 2 + 1 < text.size(); ++i) {
        int high = hex_digit(text[1 + i * 2]);
        int low = hex_digit(text[2 + i * 2]);
        if (high < 0 || low < 0) return false;
        channels[i] = static_cast<float>(high * 16 + low) / 255.0f;
    }
    out = {channels[0], channels[1], channels[2], channels[3]};
    return true;
}

}  // namespace

std::string describe(const YAML::Node& node) {
    switch (node.Type()) {
        case YAML::NodeType::Map:
            return "a map";
        case YAML::NodeType::Sequence: {
            size_t count = node.size();
            return "a sequence of " + std::to_string(count) + (count == 1 ? " item" : " items");
        }
        case YAML::NodeType::Scalar: {
            std::string text = node.Scalar();
            if (text.size() > kLongestShownScalar) text = text.substr(0, kLongestShownScalar) + "...";
            // The quote style shows how the scalar was written: a plain 12 appears as '12' and a
            // quoted one as "12", which explains why the latter was refused as a number.
            return is_plain(node) ? "'" + text + "'" : "\"" + text + "\"";
        }
        default:
            return "nothing";
    }
}

// A linear search. The pointer refers into the caller's storage, so it lasts only until that
// storage is changed or freed.
const MapEntry* find_entry(std::span<const MapEntry> entries, std::string_view key) {
    for (const MapEntry& entry : entries) {
        if (entry.key == key) return &entry;
    }
    return nullptr;
}

std::string list_names(std::span<const std::string_view> names) {
    std::string out;
    for (size_t i = 0; i < names.size(); ++i) {
        // The last name gets " or " before it: with three names, i = 1 adds ", " and i = 2 adds "
        // or ". A single name gets neither.
        if (i > 0) out += i + 1 == names.size() ? " or " : ", ";
        out += names[i];
    }
    return out;
}

void YamlReader::error(const YAML::Mark& mark, std::string message) {
    errors_->push_back({file_, mark.line < 0 ? 1 : mark.line + 1, mark.column < 0 ? 1 : mark.column + 1,
                        std::move(message)});
}

YAML::Mark YamlReader::file_start() {
    YAML::Mark mark;
    mark.line = 0;
    mark.column = 0;
    return mark;
}

std::optional<YAML::Node> YamlReader::parse(const std::string& text) {
    std::vector<YAML::Node> documents;
    try {
        // LoadAll is used instead of Load because Load would return the first document and
        // silently ignore the rest.
        documents = YAML::LoadAll(text);
    } catch (const YAML::Exception& e) {
        error(e.mark, "malformed YAML: " + e.msg);
        return std::nullopt;
    }
    if (documents.size() > 1) {
        error(documents[1].Mark(),
              "expected one YAML document in the file, found " + std::to_string(documents.size()));
        return std::nullopt;
    }
    // An empty file is not an error here: it gives a null node, and a caller that needs a map gets
    // its error from entries.
    return documents.empty() ? YAML::Node() : documents.front();
}

// Always returns false, so that a reader can report and fail in one return statement. An empty
// `what` leaves out the "name: " prefix.
bool YamlReader::expected(const Located& value, std::string_view what, std::string_view expectation) {
    std::string prefix = what.empty() ? "" : std::string(what) + ": ";
    error(value.mark, prefix + "expected " + std::string(expectation) + ", found " + describe(value.node));
    return false;
}

// Appends to `out` without clearing it. The result tells only whether the node was a map:
// duplicates are reported but still give true.
bool YamlReader::entries(const Located& value, std::string_view what, std::vector<MapEntry>& out) {
    if (!value.node.IsMap()) return expected(value, what, "a map");
    std::set<std::string> seen;
    for (auto it = value.node.begin(); it != value.node.end(); ++it) {
        // The fallback argument keeps as from throwing on a key that is itself a map or a
        // sequence. The value's mark is filled in next, because it may have to borrow the key's.
        MapEntry entry{it->first.as<std::string>(""), it->first.Mark(), {it->second, {}}};
        entry.value.mark = mark_or(it->second, entry.key_mark);
        if (!seen.insert(entry.key).second) {
            error(entry.key_mark, "duplicate key '" + entry.key + "'");
            continue;
        }
        out.push_back(std::move(entry));
    }
    return true;
}

// Appends to `out`; an empty item is blamed on the place of the sequence itself.
bool YamlReader::items(const Located& value, std::string_view what, std::vector<Located>& out) {
    if (!value.node.IsSequence()) return expected(value, what, "a sequence");
    for (const YAML::Node& item : value.node) out.push_back({item, mark_or(item, value.mark)});
    return true;
}

void YamlReader::unknown_key(const MapEntry& entry, std::string_view owner,
                             std::span<const std::string_view> known) {
    std::string message = "unknown key '" + entry.key + "' of " + std::string(owner);
    if (!known.empty()) message += "; expected " + list_names(known);
    error(entry.key_mark, message);
}

// Only the plain, lower-case words count: yes, True and a quoted "true" are all refused.
bool YamlReader::read_bool(const Located& value, std::string_view what, bool& out) {
    if (value.node.IsScalar() && is_plain(value.node)) {
        const std::string& text = value.node.Scalar();
        if (text == "true" || text == "false") {
            out = text == "true";
            return true;
        }
    }
    return expected(value, what, "true or false");
}

bool YamlReader::read_int(const Located& value, std::string_view what, int& out) {
    int parsed = 0;
    if (value.node.IsScalar() && is_plain(value.node) && parse_int_text(value.node.Scalar(), parsed)) {
        out = parsed;
        return true;
    }
    return expected(value, what, "an integer");
}

// Repeats the parsing of read_int instead of calling it, so that text that is no integer and a
// number out of range both give one error that names the range. Both ends are allowed.
bool YamlReader::read_int_in(const Located& value, std::string_view what, int min, int max, int& out) {
    int parsed = 0;
    if (value.node.IsScalar() && is_plain(value.node) && parse_int_text(value.node.Scalar(), parsed) &&
        parsed >= min && parsed <= max) {
        out = parsed;
        return true;
    }
    return expected(value, what, "an integer from " + std::to_string(min) + " to " + std::to_string(max));
}

// Reports nothing itself, so read_float and read_floats can each word the error and name the
// place. Infinity and NaN are refused even if the text parses.
bool YamlReader::parse_float(const Located& value, float& out) const {
    if (!value.node.IsScalar() || !is_plain(value.node)) return false;
    std::string_view text = value.node.Scalar();
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    float parsed = 0;
    if (!parse_number(text, parsed) || !std::isfinite(parsed)) return false;
    out = parsed;
    return true;
}

bool YamlReader::read_float(const Located& value, std::string_view what, float& out) {
    if (parse_float(value, out)) return true;
    return expected(value, what, "a number");
}

// Quoting doesn't matter here, so a plain 12 is read as the text "12".
bool YamlReader::read_string(const Located& value, std::string_view what, std::string& out) {
    if (value.node.IsScalar()) {
        out = value.node.Scalar();
        return true;
    }
    return expected(value, what, "a string (write \"\" for an empty one)");
}

// The length must lie between min_count and out.size(). A shorter list fills only the front of
// `out`, and the rest keeps what the caller put there.
bool YamlReader::read_floats(const Located& value, std::string_view what, std::span<float> out,
                             size_t min_count, std::string_view expectation) {
    if (!value.node.IsSequence() || value.node.size() < min_count || value.node.size() > out.size()) {
        return expected(value, what, expectation);
    }
    // Items are parsed into a buffer first, so a bad third item can't leave the first two written
    // to `out`.
    std::vector<float> parsed(value.node.size());
    for (size_t i = 0; i < parsed.size(); ++i) {
        Located item{value.node[i], mark_or(value.node[i], value.mark)};
        if (!parse_float(item, parsed[i])) {
            // The error names the item by its index from 0, such as "offset[1]" for the second
            // item of offset.
            return expected(item, std::string(what) + "[" + std::to_string(i) + "]", "a number");
        }
    }
    std::copy(parsed.begin(), parsed.end(), out.begin());
    return true;
}

bool YamlReader::read_vec2(const Located& value, std::string_view what, Vec2& out) {
    float v[2];
    // The minimum equals the size of v, so exactly two numbers are accepted.
    if (!read_floats(value, what, v, 2, "[x, y]")) return false;
    out = {v[0], v[1]};
    return true;
}

bool YamlReader::read_vec3(const Located& value, std::string_view what, Vec3& out) {
    float v[3];
    if (!read_floats(value, what, v, 3, "[x, y, z]")) return false;
    out = {v[0], v[1], v[2]};
    return true;
}

bool YamlReader::read_color(const Located& value, std::string_view what, Color& out) {
    constexpr std::string_view expectation = "a colour: [r, g, b], [r, g, b, a] or \"#RRGGBB\" in quotes";
    // In YAML a # at the start of a value opens a comment, so an unquoted colour arrives as an
    // empty node and fails in read_floats with the same expectation, which mentions the quotes.
    if (value.node.IsScalar()) {
        if (parse_hex_color(value.node.Scalar(), out)) return true;
        return expected(value, what, expectation);
    }
    // With three numbers v[3] stays 1, so a colour without alpha is opaque.
    float v[4] = {1, 1, 1, 1};
    if (!read_floats(value, what, v, 3, expectation)) return false;
    out = {v[0], v[1], v[2], v[3]};
    return true;
}

// The sequence form needs exactly two numbers. The map form needs both keys, and `out` is assigned
// only once the whole map has passed.
bool YamlReader::read_limit(const Located& value, std::string_view what, Limit& out) {
    constexpr std::string_view expectation = "{min: a, max: b} or [a, b]";
    if (value.node.IsSequence()) {
        float v[2];
        if (!read_floats(value, what, v, 2, expectation)) return false;
        out = {v[0], v[1]};
        return true;
    }
    std::vector<MapEntry> parts;
    if (!value.node.IsMap()) return expected(value, what, expectation);
    // The result can be ignored because the node is known to be a map by now.
    entries(value, what, parts);
    Limit parsed = out;
    bool have_min = false, have_max = false, ok = true;
    for (const MapEntry& part : parts) {
        std::string part_what = std::string(what) + "." + part.key;
        if (part.key == "min") {
            have_min = true;
            // The read stands left of && so that it runs even after an earlier fault; one pass
            // then reports every bad part.
            ok = read_float(part.value, part_what, parsed.min) && ok;
        } else if (part.key == "max") {
            have_max = true;
            ok = read_float(part.value, part_what, parsed.max) && ok;
        } else {
            constexpr std::string_view known[] = {"min", "max"};
            unknown_key(part, "a limit", known);
            ok = false;
        }
    }
    if (!ok) return false;
    // Reached only when each part present was good, so a missing key is not reported on top of
    // other faults in the map.
    if (!have_min || !have_max) return expected(value, what, expectation);
    out = parsed;
    return true;
}

}  // namespace astral::content_detail
