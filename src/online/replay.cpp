/*
 * Turns a recorded game into a compact string and back. Encoding writes the header lines and the
 * script as text, deflates that with zlib and spells the bytes in a 64-character alphabet;
 * decoding undoes the steps in reverse and stops at the first that fails, leaving the reason in
 * the caller's error string. Writer and reader share the title, the order of the header keys and
 * the word for an empty answer list, so a change on one side needs the same change on the other.
 */
#include "online/replay.h"

#include <zlib.h>

#include <array>
#include <charconv>

namespace astral {
namespace {

constexpr std::string_view TITLE = "# Astral Vanguard replay\n";
// A character's position is its 6-bit value, so the order is part of the wire format.
constexpr std::string_view ALPHABET = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";

std::string to_base64url(const std::string& bytes) {
    std::string out;
    // Four characters carry three bytes, rounded up: 1 byte needs (4 + 2) / 3 = 2 characters, 2
    // bytes need 3 and 3 bytes need 4.
    out.reserve((bytes.size() * 4 + 2) / 3);
    uint32_t bits = 0;
    int count = 0;
    for (unsigned char byte : bytes) {
        // Bits already written drift off the top of the buffer; only the low `count` bits still
        // matter, and there are at most 12 of them.
        bits = (bits << 8) | byte;
        count += 8;
        while (count >= 6) {
            count -= 6;
            out += ALPHABET[(bits >> count) & 63];
        }
    }
    // The 2 or 4 bits left over are filled with zeros on the right to make one last character.
    if (count > 0) out += ALPHABET[(bits << (6 - count)) & 63];
    return out;
}

std::optional<std::string> from_base64url(std::string_view text) {
    std::array<int, 256> value;
    value.fill(-1);
    for (size_t i = 0; i < ALPHABET.size(); ++i)
        value[static_cast<unsigned char>(ALPHABET[i])] = static_cast<int>(i);
    std::string out;
    out.reserve(text.size() * 3 / 4);
    uint32_t bits = 0;
    int count = 0;
    for (char c : text) {
        int v = value[static_cast<unsigned char>(c)];
        // One character outside the alphabet, a '=' or a line break included, refuses the whole
        // input.
        if (v < 0) return std::nullopt;
        bits = (bits << 6) | static_cast<uint32_t>(v);
        count += 6;
        if (count >= 8) {
            count -= 8;
            out += static_cast<char>((bits >> count) & 0xFF);
        }
    }
    // Fewer than 8 bits left over make no byte and are dropped: 2 characters hold 12 bits, which
    // are one byte and the encoder's 4 filler bits.
    return out;
}

std::string deflate_text(const std::string& text) {
    // compressBound gives the worst case, so the buffer has room for any result; compress2 then
    // writes the real length back into `size` for the resize below.
    uLongf size = compressBound(static_cast<uLong>(text.size()));
    std::string out(size, '\0');
    compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(text.data()),
              static_cast<uLong>(text.size()), Z_BEST_COMPRESSION);
    out.resize(size);
    return out;
}

/// Inflates in steps, so that a small input that would grow past the limit stops there.
std::optional<std::string> inflate_text(const std::string& bytes, std::string& error) {
    z_stream stream{};
    if (inflateInit(&stream) != Z_OK) {
        error = "the decompressor could not start";
        return std::nullopt;
    }
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
    stream.avail_in = static_cast<uInt>(bytes.size());
    std::string out;
    std::array<char, 64 * 1024> chunk;
    int status = Z_OK;
    while (status == Z_OK) {
        stream.next_out = reinterpret_cast<Bytef*>(chunk.data());
        stream.avail_out = static_cast<uInt>(chunk.size());
        // On input that is cut short, inflate in the end makes no progress and returns an error
        // code instead of Z_OK, which ends the loop.
        status = inflate(&stream, Z_NO_FLUSH);
        out.append(chunk.data(), chunk.size() - stream.avail_out);
        // The test runs after each chunk, so the text exceeds the limit by at most one chunk of 64
        // KiB before the work stops.
        if (out.size() > MAX_REPLAY_TEXT_BYTES) {
            inflateEnd(&stream);
            error = "the replay is larger than " + std::to_string(MAX_REPLAY_TEXT_BYTES) + " bytes";
            return std::nullopt;
        }
    }
    bool complete = status == Z_STREAM_END && stream.avail_in == 0;
    inflateEnd(&stream);
    if (!complete) {
        error = status == Z_STREAM_END ? "the replay has bytes after its end"
                                       : "the replay is damaged or cut short";
        return std::nullopt;
    }
    return out;
}

// from_chars skips no leading space, and the end test refuses trailing characters, so "60", but
// neither "60x" nor an empty text, reads as a number.
template <class T>
bool parse_whole(std::string_view text, T& out) {
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && end == text.data() + text.size();
}

// Stands for an empty list, because parse_answers refuses an empty value.
constexpr std::string_view NO_ANSWERS = "none";

std::string format_answers(const std::vector<int>& answers) {
    if (answers.empty()) return std::string(NO_ANSWERS);
    std::string text;
    for (int answer : answers) text += (text.empty() ? "" : ",") + std::to_string(answer);
    return text;
}

bool parse_answers(std::string_view text, std::vector<int>& out) {
    if (text == NO_ANSWERS) return true;
    while (true) {
        size_t comma = text.find(',');
        int answer = 0;
        // Without a comma, npos as the length takes the rest of the text. "4,-1" yields 4 and then
        // -1, while "4," fails on the empty item after the comma.
        if (!parse_whole(text.substr(0, comma), answer)) return false;
        out.push_back(answer);
        if (comma == std::string_view::npos) return true;
        text.remove_prefix(comma + 1);
    }
}

/// Takes the line "# KEY VALUE" off the front of `rest`; nullopt when the next line is not that.
std::optional<std::string_view> take_header(std::string_view& rest, std::string_view key) {
    std::string prefix = "# " + std::string(key) + " ";
    size_t end = rest.find('\n');
    if (rest.substr(0, prefix.size()) != prefix || end == std::string_view::npos) return std::nullopt;
    std::string_view value = rest.substr(prefix.size(), end - prefix.size());
    rest.remove_prefix(end + 1);
    return value;
}

std::optional<Replay> parse_replay_text(std::string_view text, std::string& error) {
    Replay replay;
    if (text.substr(0, TITLE.size()) != TITLE) {
        error = "the replay has no title line";
        return std::nullopt;
    }
    text.remove_prefix(TITLE.size());
    // take_header leaves the text alone when the key does not match, so no check is needed between
    // these calls; the condition below catches every failure at once.
    std::optional<std::string_view> build = take_header(text, "build");
    std::optional<std::string_view> seed = take_header(text, "seed");
    std::optional<std::string_view> fps = take_header(text, "fps");
    std::optional<std::string_view> game = take_header(text, "game");
    std::optional<std::string_view> answers = take_header(text, "answers");
    // Each optional is tested before it is dereferenced, so the order inside this condition
    // matters.
    if (!build || build->empty() || !seed || !parse_whole(*seed, replay.seed) || !fps ||
        !parse_whole(*fps, replay.fps) || replay.fps <= 0 || !game || !parse_whole(*game, replay.game) ||
        replay.game <= 0 || !answers || !parse_answers(*answers, replay.answers)) {
        error = "the replay's header lines (build, seed, fps, game, answers) are missing or wrong";
        return std::nullopt;
    }
    replay.build = std::string(*build);
    // Whatever follows the answers line is the script, taken unchanged, even when it is empty.
    replay.script = std::string(text);
    return replay;
}

}  // namespace

std::string replay_text(const Replay& replay) {
    std::string text(TITLE);
    text += "# build " + replay.build + "\n";
    text += "# seed " + std::to_string(replay.seed) + "\n";
    text += "# fps " + std::to_string(replay.fps) + "\n";
    text += "# game " + std::to_string(replay.game) + "\n";
    text += "# answers " + format_answers(replay.answers) + "\n";
    return text + replay.script;
}

std::string pack_replay_text(const std::string& text) {
    return to_base64url(deflate_text(text));
}

std::string encode_replay(const Replay& replay) {
    return pack_replay_text(replay_text(replay));
}

std::optional<Replay> decode_replay(std::string_view wire, std::string& error) {
    std::optional<std::string> bytes = from_base64url(wire);
    if (!bytes) {
        error = "the replay is not URL-safe base64";
        return std::nullopt;
    }
    std::optional<std::string> text = inflate_text(*bytes, error);
    if (!text) return std::nullopt;
    return parse_replay_text(*text, error);
}

}  // namespace astral
