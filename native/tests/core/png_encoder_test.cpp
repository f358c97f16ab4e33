// SPDX-License-Identifier: MIT
// The fast PNG encoder read back by the independent decoder (libspng), pixel for pixel.
#include <gtest/gtest.h>

#include <algorithm>

#include "core/png.hpp"
#include "core/png_encoder.hpp"
#include "page_frames.hpp"

using namespace glimra::core;
using namespace glimra::test;

namespace {

// Encodes generated images, decodes the bytes again and compares pixels, so the encoder is judged
// by what a separate reader makes of its output. The helpers look into the raw PNG for what
// decoding hides, the colour type and the number of chunks, or build images that mix content or
// change a single alpha. Encoding can fail, so each result is asserted before it is read.
std::uint8_t colour_type(const std::vector<std::uint8_t>& png) {
    return png.at(25);  // signature 8, IHDR length 4, type 4, width 4, height 4, depth 1
}

std::size_t count_chunks(const std::vector<std::uint8_t>& png, const std::string& type) {
    std::size_t count = 0;
    // Starts behind the 8-byte signature and needs 8 readable bytes, the length and type of a
    // chunk.
    for (std::size_t at = 8; at + 8 <= png.size();) {
        // The length is big-endian. The first byte is widened before the shift, as a value of 128
        // or more would overflow an int.
        const std::size_t len =
            std::size_t{png[at]} << 24 | png[at + 1] << 16 | png[at + 2] << 8 | png[at + 3];
        count += std::string(png.begin() + at + 4, png.begin() + at + 8) == type;
        // The length covers the data alone; length field, type and checksum add 4 bytes each.
        at += 12 + len;
    }
    return count;
}

// `bottom` under `top` (the same width): strips of grain and strips of a screen in one image.
RgbaImage stacked(const RgbaImage& top, const RgbaImage& bottom) {
    // Rows lie one after another without padding, so appending the pixels is enough as long as the
    // widths agree.
    RgbaImage out{top.width, top.height + bottom.height, {}};
    out.pixels.resize(top.pixels.size() + bottom.pixels.size());
    std::copy(top.pixels.begin(), top.pixels.end(), out.pixels.begin());
    std::copy(bottom.pixels.begin(), bottom.pixels.end(),
              out.pixels.begin() + static_cast<std::ptrdiff_t>(top.pixels.size()));
    return out;
}

// Takes the image by value, so the caller's copy keeps its alpha.
RgbaImage with_alpha(RgbaImage img, std::size_t pixel, std::uint8_t alpha) {
    img.pixels[pixel * 4 + 3] = alpha;
    return img;
}

}  // namespace

// Colour type 2 is RGB and 6 is RGB with alpha. A single alpha of 254 in the very last pixel must
// already give 6, so the scan for opacity can't stop early.
TEST(PngEncoder, RoundTripsPixelExact) {
    const struct {
        const char* name;
        RgbaImage image;
        std::uint8_t colour_type;
    } cases[] = {
        {"1x1 opaque", noise(1, 1, 1), 2},
        {"1x1 transparent", noise(1, 1, 1, false), 6},
        {"odd size opaque", noise(7, 13, 2), 2},
        {"odd size with alpha", noise(7, 13, 2, false), 6},
        {"one translucent pixel, last", with_alpha(page(257, 31, 3), 257 * 31 - 1, 254), 6},
        {"fully transparent", with_alpha(blank(5, 5, 0), 0, 0), 6},
        {"a tall page", page(64, 5000, 4), 2},
        {"a wide row", noise(4099, 1, 5), 2},
    };
    for (const auto& c : cases) {
        RgbaImage image = c.image;
        if (std::string(c.name) == "fully transparent") {
            // Clears the alpha of the remaining pixels too. The comparison below includes their
            // colour, which must survive even though it is invisible.
            for (std::size_t i = 3; i < image.pixels.size(); i += 4) {
                image.pixels[i] = 0;
            }
        }
        const auto png = encode_png_fast(image);
        ASSERT_TRUE(png) << c.name << ": " << png.error();
        EXPECT_EQ(colour_type(*png), c.colour_type) << c.name;
        const auto back = decode_png(*png);
        ASSERT_TRUE(back) << c.name << ": " << back.error();
        EXPECT_EQ(back->width, image.width) << c.name;
        EXPECT_EQ(back->height, image.height) << c.name;
        EXPECT_TRUE(back->pixels == image.pixels) << c.name;
    }
}

TEST(PngEncoder, LargeImagesDeflatedInStripsDecodeAsOne) {
    // Large enough for several strips, each deflated on its own thread and joined.
    const struct {
        const char* name;
        RgbaImage image;
    } cases[] = {
        {"opaque screenshot", screenshot(1920, 2300, 8)},
        {"with alpha", noise(1300, 2001, 9, false)},
        // Grain is deflated with codes alone, a screen with matches; the strips still join.
        {"grain above a screen", stacked(noise(1920, 1201, 10), screenshot(1920, 1100, 11))},
    };
    for (const auto& c : cases) {
        const auto png = encode_png_fast(c.image);
        ASSERT_TRUE(png) << c.name;
        const auto back = decode_png(*png);
        ASSERT_TRUE(back) << c.name << ": " << back.error();
        EXPECT_TRUE(back->pixels == c.image.pixels) << c.name;
        // Threads may finish in any order, but that must not show in the output.
        EXPECT_EQ(encode_png_fast(c.image).value(), *png) << c.name << ": the same bytes each time";
    }
}

TEST(PngEncoder, SplitsLargeDataIntoSeveralChunks) {
    const RgbaImage image = noise(1024, 600, 6, false);  // 2.4 MB that barely compresses
    const auto png = encode_png_fast(image);
    ASSERT_TRUE(png);
    // The image data may be spread over several IDAT chunks, but exactly one IEND closes the file.
    EXPECT_GT(count_chunks(*png, "IDAT"), 1u);
    EXPECT_EQ(count_chunks(*png, "IEND"), 1u);
    const auto back = decode_png(*png);
    ASSERT_TRUE(back) << back.error();
    EXPECT_TRUE(back->pixels == image.pixels);
}

TEST(PngEncoder, RefusesImagesItCannotWrite) {
    RgbaImage broken = noise(3, 3, 1);
    // Leaves 35 bytes where 3 * 3 * 4 = 36 are needed.
    broken.pixels.pop_back();
    EXPECT_FALSE(encode_png_fast(broken));
    EXPECT_FALSE(encode_png_fast(RgbaImage{}));
    // The empty buffer agrees with 0 * 5 pixels, so a size comparison alone would let this
    // through.
    EXPECT_FALSE(encode_png_fast(RgbaImage{0, 5, {}}));
}

TEST(PngEncoder, OpaqueMeansEveryAlphaIs255) {
    EXPECT_TRUE(is_opaque(noise(5, 5, 1)));
    // With no pixels there is no alpha below 255, so the answer is true.
    EXPECT_TRUE(is_opaque(RgbaImage{}));
    // Pixel 24 is the last of 25; the next line tries the first.
    EXPECT_FALSE(is_opaque(with_alpha(noise(5, 5, 1), 24, 254)));
    EXPECT_FALSE(is_opaque(with_alpha(noise(5, 5, 1), 0, 0)));
}
