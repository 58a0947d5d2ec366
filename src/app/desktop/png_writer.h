#pragma once
// A small PNG encoder (8-bit RGB, zlib from the system) for screenshots.

#include <cstdint>
#include <string>
#include <vector>

namespace astral {

/// Writes `rgb` (width × height × 3 bytes, rows top to bottom) as a PNG file; false when it cannot be written.
bool write_png(const std::string& path, int width, int height, const std::vector<uint8_t>& rgb);
/// The PNG file's bytes, for tests and write_png.
std::vector<uint8_t> encode_png(int width, int height, const std::vector<uint8_t>& rgb);

}  // namespace astral
