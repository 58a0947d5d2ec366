// Runs the real desktop front end under a virtual X server (xvfb-run) with the software renderer and checks the
// PNG it saves. Skipped, with the reason, where xvfb-run is not installed.

#include <gtest/gtest.h>
#include <unistd.h>
#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

namespace astral {
namespace {

// An image as packed RGB, three bytes a pixel, rows following one another with no padding or
// filter bytes. Until a file is read it is 0 by 0.
struct Png {
    int width = 0, height = 0;
    std::vector<uint8_t> rgb;
};

// PNG stores integers with the high byte first: 0, 0, 2, 28 gives 2 * 256 + 28 = 540. The casts
// come before the shifts so that a high first byte does not shift into the sign of an int.
uint32_t read_u32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 | static_cast<uint32_t>(p[2]) << 8 | p[3];
}

/// Reads the 8-bit RGB, unfiltered PNG files the front end writes.
bool read_png(const std::string& path, Png& png) {
    std::ifstream file(path, std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // A file that could not be opened leaves no bytes and is turned down here as well.
    if (bytes.size() < 8 || bytes[1] != 'P' || bytes[2] != 'N' || bytes[3] != 'G') return false;
    std::vector<uint8_t> packed;
    // Chunks start after the 8-byte signature. Each has 4 bytes of length, 4 of type, its data and
    // a 4-byte checksum, so 12 bytes is the smallest.
    for (size_t at = 8; at + 12 <= bytes.size();) {
        uint32_t length = read_u32(&bytes[at]);
        std::string type(bytes.begin() + static_cast<long>(at) + 4, bytes.begin() + static_cast<long>(at) + 8);
        const uint8_t* data = &bytes[at + 8];
        if (type == "IHDR") {
            png.width = static_cast<int>(read_u32(data));
            png.height = static_cast<int>(read_u32(data + 4));
            // Byte 8 of the header is the bit depth and byte 9 the colour type, where 2 means RGB
            // without alpha.
            if (data[8] != 8 || data[9] != 2) return false;
        } else if (type == "IDAT") {
            // The IDAT chunks are pieces of a single zlib stream, so they are joined before
            // unpacking.
            packed.insert(packed.end(), data, data + length);
        }
        at += 12 + length;
    }
    // Every row has a filter byte in front: 540 pixels take 540 * 3 + 1 = 1621 bytes.
    size_t row = static_cast<size_t>(png.width) * 3 + 1;
    std::vector<uint8_t> raw(row * static_cast<size_t>(png.height));
    uLongf raw_size = static_cast<uLongf>(raw.size());
    // raw_size goes in as the room available and comes back as the bytes written, so an image with
    // too few rows fails too.
    if (uncompress(raw.data(), &raw_size, packed.data(), static_cast<uLong>(packed.size())) != Z_OK || raw_size != raw.size())
        return false;
    for (size_t y = 0; y < static_cast<size_t>(png.height); ++y) {
        if (raw[y * row] != 0) return false;
        png.rgb.insert(png.rgb.end(), raw.begin() + static_cast<long>(y * row + 1), raw.begin() + static_cast<long>((y + 1) * row));
    }
    return true;
}

TEST(ScreenshotTest, TheSavedPngIsTheWindowsSizeAndShowsTheScene) {
    if (std::system("command -v xvfb-run > /dev/null 2>&1") != 0) {
        GTEST_SKIP() << "xvfb-run is not installed (scripts/setup.sh installs the xvfb package); no screenshot test";
    }
    std::string path = ::testing::TempDir() + "astral_" + std::to_string(getpid()) + "_screenshot.png";
    // Removes a leftover of the same name, so that only a file saved by this run can pass.
    std::remove(path.c_str());
    // The variables set in front of xvfb-run reach the program it starts. The -a option picks a
    // free display number, and the 800 by 1000 screen has room for the 540 by 960 window.
    std::string command = std::string("SDL_RENDER_DRIVER=software LSAN_OPTIONS=suppressions=") + ASTRAL_SOURCE_DIR +
                          "/tests/app/lsan_system_libraries.supp:print_suppressions=0 xvfb-run -a -s '-screen 0 800x1000x24' " +
                          ASTRAL_BINARY_DIR + "/astral --bench-draw --frames 5 --log-level warning --screenshot " +
                          path + " > /dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    Png png;
    ASSERT_TRUE(read_png(path, png));
    EXPECT_EQ(png.width, 540);
    EXPECT_EQ(png.height, 960);
    std::set<uint32_t> colours;
    size_t background = 0;
    for (size_t i = 0; i + 2 < png.rgb.size(); i += 3) {
        uint32_t c = static_cast<uint32_t>(png.rgb[i]) << 16 | static_cast<uint32_t>(png.rgb[i + 1]) << 8 | png.rgb[i + 2];
        colours.insert(c);
        if (c == 0x050814) ++background;  // the camera's background colour
    }
    size_t pixels = png.rgb.size() / 3;
    EXPECT_GT(colours.size(), 200u) << "shaded meshes, text and fringes give many colours";
    // Of 518400 pixels, more than 25920 and fewer than 466560 must be exactly the background
    // colour. An empty scene fails the upper limit, and a fully covered one the lower.
    EXPECT_GT(background, pixels / 20) << "the camera's background shows between the shapes";
    EXPECT_LT(background, pixels * 9 / 10);
}

}  // namespace
}  // namespace astral
