/*
 * Converts 16-bit samples to a RIFF/WAVE file and back. Writing assembles header and samples in
 * one string and sends it to disk in a single write; reading loads the whole file and walks its
 * chunks until it has a format and then sample data. Both directions go through the little-endian
 * byte helpers, so the byte order of the machine does not matter. `error` is set only on failure.
 */
#include "engine/audio/wav_file.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>

namespace astral {
namespace {

constexpr uint16_t kPcmFormat = 1;
constexpr uint16_t kBitsPerSample = 16;

void put_u16(std::string& out, uint16_t v) {
    out.push_back(static_cast<char>(v & 0xff));
    out.push_back(static_cast<char>(v >> 8));
}
void put_u32(std::string& out, uint32_t v) {
    put_u16(out, static_cast<uint16_t>(v & 0xffff));
    put_u16(out, static_cast<uint16_t>(v >> 16));
}
// The bytes go through uint8_t because a signed char of 0xFF would become -1 and overwrite the
// high byte. Bytes 34 12 (hex) give 0x1234. The caller makes sure that at + 1 is inside the
// string.
uint16_t get_u16(const std::string& in, size_t at) {
    return static_cast<uint16_t>(static_cast<uint8_t>(in[at]) | static_cast<uint8_t>(in[at + 1]) << 8);
}
uint32_t get_u32(const std::string& in, size_t at) {
    return get_u16(in, at) | static_cast<uint32_t>(get_u16(in, at + 2)) << 16;
}

std::string wav_header(size_t sample_count, int sample_rate, int channels) {
    const uint32_t data_bytes = static_cast<uint32_t>(sample_count * sizeof(int16_t));
    const uint16_t block_align = static_cast<uint16_t>(channels * kBitsPerSample / 8);
    std::string out;
    out += "RIFF";
    // The RIFF size leaves out its own 8-byte chunk header: 4 bytes of "WAVE", 24 of the format
    // chunk and 8 of the data chunk's header make 36.
    put_u32(out, 36 + data_bytes);
    out += "WAVEfmt ";
    put_u32(out, 16);
    put_u16(out, kPcmFormat);
    put_u16(out, static_cast<uint16_t>(channels));
    put_u32(out, static_cast<uint32_t>(sample_rate));
    put_u32(out, static_cast<uint32_t>(sample_rate) * block_align);
    put_u16(out, block_align);
    put_u16(out, kBitsPerSample);
    out += "data";
    put_u32(out, data_bytes);
    return out;
}

}  // namespace

bool write_wav(const std::filesystem::path& file, const std::vector<int16_t>& samples, int sample_rate,
               int channels, std::string& error) {
    if (sample_rate <= 0 || channels <= 0) {
        error = "invalid sample rate or channel count";
        return false;
    }
    // The header stores 36 + the data bytes in 32 bits; a longer clip would wrap around there.
    if (samples.size() * sizeof(int16_t) > 0xffffffffu - 36) {
        error = "too long for a WAV file";
        return false;
    }
    std::string bytes = wav_header(samples.size(), sample_rate, channels);
    bytes.reserve(bytes.size() + samples.size() * sizeof(int16_t));
    for (int16_t s : samples) put_u16(bytes, static_cast<uint16_t>(s));
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    if (out) out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Closing flushes what is still buffered, so a failure at that point, such as a full disk, is
    // seen by the check below.
    if (out) out.close();
    if (!out) {
        error = std::strerror(errno);
        return false;
    }
    return true;
}

std::optional<WavData> read_wav(const std::filesystem::path& file, std::string& error) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        error = std::strerror(errno);
        return std::nullopt;
    }
    const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (bytes.size() < 12 || bytes.compare(0, 4, "RIFF") != 0 || bytes.compare(8, 4, "WAVE") != 0) {
        error = "not a WAV file";
        return std::nullopt;
    }
    WavData wav;
    bool have_format = false;
    for (size_t at = 12; at + 8 <= bytes.size();) {
        const std::string id = bytes.substr(at, 4);
        const size_t size = get_u32(bytes, at + 4);
        const size_t body = at + 8;
        // A chunk that claims more bytes than are left ends the search. The loop condition keeps
        // `body` within the file, so the subtraction cannot wrap.
        if (size > bytes.size() - body) break;
        if (id == "fmt " && size >= 16) {
            if (get_u16(bytes, body) != kPcmFormat || get_u16(bytes, body + 14) != kBitsPerSample) {
                error = "not 16-bit PCM";
                return std::nullopt;
            }
            wav.channels = get_u16(bytes, body + 2);
            wav.sample_rate = static_cast<int>(get_u32(bytes, body + 4));
            have_format = true;
        } else if (id == "data" && have_format) {
            wav.samples.resize(size / sizeof(int16_t));
            for (size_t i = 0; i < wav.samples.size(); ++i) {
                wav.samples[i] = static_cast<int16_t>(get_u16(bytes, body + i * sizeof(int16_t)));
            }
            return wav;
        }
        // Chunks start at even offsets, and the padding byte is not part of the stored size: a
        // body of 5 bytes takes up 6.
        at = body + size + (size & 1);
    }
    // A data chunk that comes before the format is skipped, as its layout is not known yet; such a
    // file ends here too.
    error = have_format ? "no sample data" : "no format chunk";
    return std::nullopt;
}

// Widening to int first lets -32768 become 32768, which is just over full scale and is the reason
// for the cap at 1. No samples give 0.
float peak_level(const std::vector<int16_t>& samples) {
    int peak = 0;
    for (int16_t s : samples) peak = std::max(peak, std::abs(static_cast<int>(s)));
    return std::min(1.0f, static_cast<float>(peak) / 32767.0f);
}

}  // namespace astral
