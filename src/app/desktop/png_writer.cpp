/*
 * Builds a PNG image in memory and can save it to disk. encode_png puts a filter byte before each
 * row, compresses all rows as one zlib stream and wraps it in chunks. An empty result means
 * failure, which write_png checks before it opens the file.
 */
#include "app/desktop/png_writer.h"

#include <zlib.h>

#include <cstdio>
#include <cstring>

namespace astral {
namespace {

// Highest byte first, as PNG requires: 258 becomes 0, 0, 1, 2.
void put_u32(std::vector<uint8_t>& out, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(v >> shift));
}

void put_chunk(std::vector<uint8_t>& out, const char type[4], const std::vector<uint8_t>& data) {
    put_u32(out, static_cast<uint32_t>(data.size()));
    // The checksum covers the type and the data but not the length before them.
    size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    uLong crc = crc32(0L, out.data() + start, static_cast<uInt>(out.size() - start));
    put_u32(out, static_cast<uint32_t>(crc));
}

}  // namespace

std::vector<uint8_t> encode_png(int width, int height, const std::vector<uint8_t>& rgb) {
    size_t row = static_cast<size_t>(width) * 3;
    // Bytes beyond the last row are ignored; too few make the call fail.
    if (width <= 0 || height <= 0 || rgb.size() < row * static_cast<size_t>(height)) return {};
    std::vector<uint8_t> raw;
    raw.reserve((row + 1) * static_cast<size_t>(height));
    for (int y = 0; y < height; ++y) {
        raw.push_back(0);  // no filter
        const uint8_t* line = rgb.data() + row * static_cast<size_t>(y);
        raw.insert(raw.end(), line, line + row);
    }
    uLongf packed_size = compressBound(static_cast<uLong>(raw.size()));
    std::vector<uint8_t> packed(packed_size);
    // packed_size goes in as the room available and comes back as the bytes used, hence the
    // resize.
    if (compress2(packed.data(), &packed_size, raw.data(), static_cast<uLong>(raw.size()), 6) != Z_OK) return {};
    packed.resize(packed_size);

    std::vector<uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<uint8_t> header;
    put_u32(header, static_cast<uint32_t>(width));
    put_u32(header, static_cast<uint32_t>(height));
    header.insert(header.end(), {8, 2, 0, 0, 0});  // 8 bits, RGB, deflate, no filter method, no interlace
    put_chunk(out, "IHDR", header);
    put_chunk(out, "IDAT", packed);
    put_chunk(out, "IEND", {});
    return out;
}

bool write_png(const std::string& path, int width, int height, const std::vector<uint8_t>& rgb) {
    std::vector<uint8_t> bytes = encode_png(width, height, rgb);
    if (bytes.empty()) return false;
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // Closing comes first in the test so that it happens even after a short write, and it can
    // itself report a failed flush.
    return std::fclose(file) == 0 && ok;
}

}  // namespace astral
