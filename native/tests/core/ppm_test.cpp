// SPDX-License-Identifier: MIT
// The binary PPM reader that takes a compositor screenshot tool's output.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/ppm.hpp"

using namespace glimra::core;

namespace {

std::vector<std::uint8_t> bytes_of(const std::string& header, std::vector<std::uint8_t> body) {
    std::vector<std::uint8_t> out(header.begin(), header.end());
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

}  // namespace

TEST(Ppm, DecodesPixelsInOrderAsOpaqueRgba) {
    // A comment in the header, and a pixel byte that looks like white space right after it.
    const auto file = bytes_of("P6\n# grim\n2 1\n255\n", {10, 20, 30, ' ', 0, 255});
    const auto image = decode_ppm(file, 100);
    ASSERT_TRUE(image) << image.error();
    EXPECT_EQ(image->width, 2u);
    EXPECT_EQ(image->height, 1u);
    EXPECT_EQ(image->pixels, (std::vector<std::uint8_t>{10, 20, 30, 255, ' ', 0, 255, 255}));
}

TEST(Ppm, RefusesWhatIsNotOneWholeEightBitImage) {
    const struct {
        std::string header;
        std::size_t body;
        std::uint64_t max_pixels;
    } cases[] = {
        {"P5\n1 1\n255\n", 3, 10},            // greyscale
        {"P3\n1 1\n255\n", 3, 10},            // text pixels
        {"P6\n1 1\n65535\n", 6, 10},          // 16 bits per channel
        {"P6\n2 2\n255\n", 11, 10},           // cut short by one byte
        {"P6\n0 4\n255\n", 0, 10},            // no pixels
        {"P6\n4 4\n255\n", 48, 15},           // larger than allowed
        {"P6\n99999999999 1\n255\n", 3, 10},  // a width that overflows
        {"P6\n1 1\n255", 0, 10},              // no byte after the header
        {"P6\n1\n", 0, 10},                   // no height
    };
    for (const auto& c : cases) {
        const auto image =
            decode_ppm(bytes_of(c.header, std::vector<std::uint8_t>(c.body, 7)), c.max_pixels);
        EXPECT_FALSE(image) << c.header;
    }
}
