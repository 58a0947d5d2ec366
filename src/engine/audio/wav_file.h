#pragma once
// 16-bit PCM WAV files: the offline mix is written as one, and tests read it back to measure it.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace astral {

struct WavData {
    int sample_rate = 0;
    int channels = 0;
    std::vector<int16_t> samples;  ///< interleaved when there are several channels
};

/// A sample from -1 to 1 (clamped) as 16-bit PCM.
inline int16_t to_pcm16(float sample) {
    return static_cast<int16_t>(std::lround(std::clamp(sample, -1.0f, 1.0f) * 32767));
}

/// Writes `samples` as 16-bit PCM; on failure returns false and says why in `error`.
bool write_wav(const std::filesystem::path& file, const std::vector<int16_t>& samples, int sample_rate,
               int channels, std::string& error);
/// Reads a 16-bit PCM WAV file; on failure returns nothing and says why in `error`.
std::optional<WavData> read_wav(const std::filesystem::path& file, std::string& error);
/// The largest absolute sample as a fraction of full scale, 0 to 1.
float peak_level(const std::vector<int16_t>& samples);

}  // namespace astral
