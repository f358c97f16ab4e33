// SPDX-License-Identifier: MIT
// BMP encoding read back by an independent reader, and PNG decoding of every colour type.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>

#ifdef __linux__
#include <sys/resource.h>
#endif

#include "core/bmp.hpp"
#include "core/limits.hpp"
#include "core/png.hpp"

using namespace glimra::core;

namespace {

// BMP and PNG results are checked against pixels obtained by other means than the codec under
// test. Encoded BMP bytes go through a small reader built on this little-endian load, while
// decoded PNG fixtures are compared with a pattern computed again in code. For the size limits, a
// valid one-pixel PNG gets a new width and height and a matching checksum, so that the decoder
// reaches the size check. The fixture tests need the files in the directory named by
// GLIMRA_FIXTURES.
std::uint32_t u32(const std::vector<std::uint8_t>& b, std::size_t at) {
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | std::uint32_t{b[at + 3]} << 24;
}

// Reads a 32 bpp BI_BITFIELDS BMP by its header's own offsets and masks.
RgbaImage read_bmp(const std::vector<std::uint8_t>& b) {
    EXPECT_EQ(b[0], 'B');
    EXPECT_EQ(b[1], 'M');
    EXPECT_EQ(u32(b, 2), b.size());
    const std::uint32_t offset = u32(b, 10);
    const std::int32_t width = static_cast<std::int32_t>(u32(b, 18));
    // The sign carries the row order: a negative height means the first stored row is the top one.
    const std::int32_t height = static_cast<std::int32_t>(u32(b, 22));
    EXPECT_EQ(b[28], 32);
    EXPECT_EQ(u32(b, 30), 3u);  // BI_BITFIELDS
    // The masks are stored in red, green, blue, alpha order, so walking them in turn yields RGBA
    // whatever the byte order in the file.
    const std::uint32_t masks[4] = {u32(b, 54), u32(b, 58), u32(b, 62), u32(b, 66)};
    const bool top_down = height < 0;
    const std::uint32_t h = static_cast<std::uint32_t>(top_down ? -height : height);
    RgbaImage out{static_cast<std::uint32_t>(width), h, {}};
    for (std::uint32_t row = 0; row < h; ++row) {
        // In a bottom-up file of two rows, output row 0 comes from stored row 1.
        const std::uint32_t src_row = top_down ? row : h - 1 - row;
        for (std::int32_t x = 0; x < width; ++x) {
            // Four-byte pixels already fill BMP's four-byte row alignment, so there is no padding
            // to skip.
            const std::uint32_t v = u32(b, offset + (src_row * width + x) * 4);
            // Shifting by the mask's trailing zeros brings the channel down to bits 0 to 7; a mask
            // of 0x00FF0000 shifts by 16.
            for (std::uint32_t mask : masks) {
                // No alpha mask: every pixel is opaque.
                out.pixels.push_back(
                    mask ? static_cast<std::uint8_t>((v & mask) >> std::countr_zero(mask)) : 255);
            }
        }
    }
    return out;
}

// A file that can't be opened gives an empty vector, so a missing fixture shows up as a decoding
// failure in the caller.
std::vector<std::uint8_t> fixture(const std::string& name) {
    std::ifstream in(std::string(GLIMRA_FIXTURES) + "/" + name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// The pattern the fixtures were written from (make_fixtures.py).
RgbaImage pattern(bool grey_only, bool keep_alpha, int grey_levels = 0) {
    RgbaImage img{8, 6, {}};
    for (int y = 0; y < 6; ++y) {
        for (int x = 0; x < 8; ++x) {
            const std::uint8_t a = (x + y) % 3 ? 255 : 128;
            // This case comes first because the two-bit fixture also sets grey_only. Its four
            // levels 0 to 3 are spread over a byte by 85, giving 0, 85, 170 and 255.
            if (grey_levels == 4) {
                const std::uint8_t g = static_cast<std::uint8_t>(((x + y) % 4) * 85);
                img.pixels.insert(img.pixels.end(), {g, g, g, 255});
            } else if (grey_only) {
                const std::uint8_t g = static_cast<std::uint8_t>((x * 30 + y * 7) % 256);
                img.pixels.insert(img.pixels.end(), {g, g, g, keep_alpha ? a : std::uint8_t{255}});
            } else {
                // The products wrap at 256, as in 7 * 37 = 259 giving 3, and the expected values
                // must wrap exactly as the fixtures do.
                img.pixels.insert(img.pixels.end(),
                                  {static_cast<std::uint8_t>((x * 37) % 256),
                                   static_cast<std::uint8_t>((y * 51) % 256),
                                   static_cast<std::uint8_t>(((x + y) * 29) % 256),
                                   keep_alpha ? a : std::uint8_t{255}});
            }
        }
    }
    return img;
}

}  // namespace

TEST(Bmp, DecodesBackToTheSamePixelsWithAlpha) {
    // The alphas include 0 and other values below 255, so an encoder that drops or multiplies by
    // alpha would change the result.
    RgbaImage img{3, 2, {255, 0, 0, 255, 0,   255, 0,   128, 0, 0, 255, 0,
                         1,   2, 3, 4,   250, 251, 252, 253, 9, 8, 7,   6}};
    auto bmp = encode_bmp(img);
    ASSERT_TRUE(bmp.has_value());
    EXPECT_EQ(bmp->size(), bmp_header_size + 24);
    const RgbaImage back = read_bmp(*bmp);
    EXPECT_EQ(back.width, 3u);
    EXPECT_EQ(back.height, 2u);
    EXPECT_EQ(back.pixels, img.pixels);  // first row stays on top, alpha kept
}

TEST(Bmp, AGrabsRowsAreTheFileAsTheyAre) {
    // B,G,R and a pad byte that a screen leaves as it likes.
    const std::vector<std::uint8_t> grabbed{3,  2,  1,  0, 6,  5,  4,  99, 9,   8,   7,   255,
                                            12, 11, 10, 7, 15, 14, 13, 0,  250, 251, 252, 1};
    const auto size = bgrx_bmp_size(3, 2);
    ASSERT_TRUE(size.has_value());
    EXPECT_EQ(*size, bgrx_bmp_pixel_offset + grabbed.size());
    // The filler is not zero, so a byte that the header writer fails to set stays visible to the
    // checks below.
    std::vector<std::uint8_t> file(*size, 0xEE);
    write_bgrx_bmp_header(file, 3, 2);
    std::copy(grabbed.begin(), grabbed.end(), file.begin() + bgrx_bmp_pixel_offset);
    EXPECT_EQ(bgrx_bmp_pixel_offset % 16, 0u);  // rows aligned where the buffer is
    EXPECT_EQ(u32(file, 10), bgrx_bmp_pixel_offset);
    // The space between the header and the aligned pixel offset has to be cleared by the header
    // writer, since nothing else writes there.
    EXPECT_TRUE(std::all_of(file.begin() + bmp_header_size, file.begin() + bgrx_bmp_pixel_offset,
                            [](std::uint8_t b) { return b == 0; }));
    const RgbaImage back = read_bmp(file);
    EXPECT_EQ(back.width, 3u);
    EXPECT_EQ(back.height, 2u);
    // The pad bytes 0, 99, 7 and 1 all come back as 255: the header gives no alpha mask, so the
    // reader never looks at them.
    EXPECT_EQ(back.pixels,
              (std::vector<std::uint8_t>{1,  2,  3,  255, 4,  5,  6,  255, 7,   8,   9,   255,
                                         10, 11, 12, 255, 13, 14, 15, 255, 252, 251, 250, 255}));
}

TEST(Bmp, RefusesABufferThatDoesNotMatchItsSize) {
    // A 2 x 2 image needs 16 bytes, and this one has 15.
    EXPECT_FALSE(encode_bmp(RgbaImage{2, 2, std::vector<std::uint8_t>(15)}).has_value());
}

TEST(Png, DecodesEveryKindToTheSameRgba) {
    struct Case {
        const char* file;
        RgbaImage expected;
    };
    // Sources without alpha are expected as opaque, and the 16-bit files must reduce to the same
    // bytes as their 8-bit counterparts.
    const Case cases[] = {
        {"rgba8.png", pattern(false, true)},      {"rgba16.png", pattern(false, true)},
        {"interlaced.png", pattern(false, true)}, {"palette8.png", pattern(false, true)},
        {"rgb8.png", pattern(false, false)},      {"grey8.png", pattern(true, false)},
        {"grey16.png", pattern(true, false)},     {"grey_alpha8.png", pattern(true, true)},
        {"grey2.png", pattern(true, false, 4)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        auto decoded = decode_png(fixture(c.file));
        ASSERT_TRUE(decoded.has_value()) << decoded.error();
        EXPECT_EQ(decoded->width, 8u);
        EXPECT_EQ(decoded->height, 6u);
        EXPECT_EQ(decoded->pixels, c.expected.pixels);
    }
}

TEST(Png, EncodeThenDecodeKeepsPixels) {
    const RgbaImage img = pattern(false, true);
    auto png = encode_png(img);
    ASSERT_TRUE(png.has_value()) << png.error();
    auto back = decode_png(*png);
    ASSERT_TRUE(back.has_value()) << back.error();
    EXPECT_EQ(back->pixels, img.pixels);
}

TEST(Png, BrokenInputFailsWithTheDecodersMessage) {
    auto good = fixture("rgba8.png");
    // The signature and the whole IHDR chunk take 8 + 25 = 33 bytes, so the cut falls in the next
    // chunk and the header itself is still valid.
    auto truncated = std::vector<std::uint8_t>(good.begin(), good.begin() + 40);
    auto bad_crc = good;
    // The stored checksum is left alone, so it no longer matches the changed height byte.
    bad_crc[20] ^= 0xFF;  // inside IHDR
    for (const auto& bytes : {std::vector<std::uint8_t>{}, truncated, bad_crc,
                              std::vector<std::uint8_t>{'n', 'o', 't', ' ', 'p', 'n', 'g'}}) {
        auto decoded = decode_png(bytes);
        ASSERT_FALSE(decoded.has_value());
        // What failed first, then the decoder's own detail.
        EXPECT_EQ(decoded.error().rfind("the image could not be read: ", 0), 0u);
        EXPECT_GT(decoded.error().size(), std::string("the image could not be read: ").size());
    }
}

namespace {

// The CRC-32 that PNG stores after each chunk, computed bit by bit: it starts from all ones and is
// inverted at the end. The term 0u - (crc & 1u) is all ones when the low bit is set and zero
// otherwise, so the polynomial is applied without a branch.
std::uint32_t crc32(const std::uint8_t* data, std::size_t size) {
    std::uint32_t crc = 0xFFFFFFFFu;
    for (std::size_t i = 0; i < size; ++i) {
        crc ^= data[i];
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// A real small PNG whose header claims another size: all a decompression bomb needs.
std::vector<std::uint8_t> claiming_size(std::uint32_t width, std::uint32_t height) {
    auto png = encode_png(RgbaImage{1, 1, {1, 2, 3, 4}}).value();
    const auto put = [&](std::size_t at, std::uint32_t v) {
        // PNG integers are big-endian, so the first byte written is the top one, shifted down by
        // 24.
        for (int i = 0; i < 4; ++i) png[at + i] = static_cast<std::uint8_t>(v >> (24 - 8 * i));
    };
    put(16, width);  // IHDR data starts after the signature, length and type
    put(20, height);
    // The checksum covers the four type bytes and 13 data bytes from offset 12, and is stored
    // right behind them at 12 + 17 = 29. It must be computed after both sizes are in place, or the
    // decoder would reject the checksum instead of judging the size.
    put(29, crc32(&png[12], 17));
    return png;
}

}  // namespace

TEST(Png, RefusesImagesBeyondTheLimitFromTheirHeaderAlone) {
    const std::pair<std::uint32_t, std::uint32_t> refused[] = {
        {20000, 20000},
        {100000, 100000},
        {max_image_width + 1, 1},
        {1, max_image_height + 1},
        {7681, scroll_height_limit + 4320},  // within each side, too many pixels in all
    };
    for (auto [w, h] : refused) {
        SCOPED_TRACE(std::to_string(w) + " x " + std::to_string(h));
        auto decoded = decode_png(claiming_size(w, h));
        ASSERT_FALSE(decoded.has_value());
        EXPECT_EQ(decoded.error().rfind("the image could not be read: ", 0), 0u);
        // The wording proves that the size check refused the image, because other failures share
        // the same opening words.
        EXPECT_NE(decoded.error().find("larger than"), std::string::npos) << decoded.error();
    }
    // Sizes whose byte count overflows are refused by the decoder itself.
    auto huge = decode_png(claiming_size(0x7FFFFFFFu, 0x7FFFFFFFu));
    ASSERT_FALSE(huge.has_value());
    EXPECT_EQ(huge.error().rfind("the image could not be read: ", 0), 0u);
    // Inside the limit a lying header is the decoder's business, not the size check's.
    auto liar = decode_png(claiming_size(4000, 3000));
    // The file holds data for one pixel while its header claims 4000 x 3000, so decoding still
    // fails, only for a different reason.
    ASSERT_FALSE(liar.has_value());
    EXPECT_EQ(liar.error().find("larger than"), std::string::npos) << liar.error();
}

TEST(Png, DecodesImagesAtTheLimitsEdges) {
    // The limits are inclusive: an image exactly as wide or as high as allowed must decode.
    for (auto [w, h] : {std::pair{max_image_width, 2u}, std::pair{1u, max_image_height}}) {
        // Widening before the multiplication keeps the byte count out of 32-bit arithmetic.
        const RgbaImage image{w, h, std::vector<std::uint8_t>(std::size_t{w} * h * 4, 7)};
        auto decoded = decode_png(encode_png(image).value());
        ASSERT_TRUE(decoded.has_value()) << decoded.error();
        EXPECT_EQ(decoded->pixels, image.pixels);
    }
}

TEST(PngWithinBounds, RefusesFromTheHeaderWhatTheCaptureCannotHold) {
    const ImageBounds monitor{1920, 1080};
    // The first two exceed a single side by one pixel, so each side has to be checked on its own.
    const std::pair<std::uint32_t, std::uint32_t> refused[] = {
        {1921, 1}, {1, 1081}, {7680, 44320}, {16384, 20000}};
    for (auto [w, h] : refused) {
        SCOPED_TRACE(std::to_string(w) + " x " + std::to_string(h));
        const auto bomb = claiming_size(w, h);
        // png_size reports the claimed size without applying bounds; refusing is left to
        // decode_png.
        EXPECT_EQ(png_size(bomb).value().width, w);
        auto decoded = decode_png(bomb, monitor);
        ASSERT_FALSE(decoded.has_value());
        EXPECT_EQ(decoded.error(), "the image could not be read: " + std::to_string(w) + " x " +
                                       std::to_string(h) +
                                       " pixels is larger than the captured 1920 x 1080");
    }
    // At the bounds, every kind decodes as without them.
    for (const char* file : {"rgba8.png", "palette8.png", "interlaced.png", "grey16.png"}) {
        const auto bytes = fixture(file);
        const auto size = png_size(bytes).value();
        // The image's own size serves as the bounds, so equality must pass, while one column less
        // must fail further down.
        auto bounded = decode_png(bytes, size);
        ASSERT_TRUE(bounded.has_value()) << file << ": " << bounded.error();
        EXPECT_EQ(bounded->pixels, decode_png(bytes).value().pixels) << file;
        EXPECT_FALSE(decode_png(bytes, {size.width - 1, size.height}).has_value()) << file;
    }
    // Three bytes are shorter than the PNG signature, so there is no header to read.
    EXPECT_FALSE(png_size(std::vector<std::uint8_t>{1, 2, 3}).has_value());
}

#ifdef __linux__
namespace {

// Linux reports ru_maxrss in KiB. It is the highest value the process has reached so far and
// doesn't drop when memory is freed, so only growth between two calls means anything.
long peak_resident_kib() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

}  // namespace

TEST(PngWithinBounds, AHeaderWithoutPixelsCostsNothingOfTheSizeItClaims) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "AddressSanitizer writes shadow memory for every reserved byte";
#endif
    // 16384 x 20000 claimed by 68 bytes: decoding it whole would touch 1.3 GB first.
    const auto bomb = claiming_size(16384, 20000);
    // Taken after the test file is built, so that encoding it doesn't count towards the growth.
    const long before = peak_resident_kib();
    // The bounds equal the claimed size, so the size check passes and the failure has to come from
    // the absent pixel data.
    auto decoded = decode_png(bomb, ImageBounds{16384, 20000});
    ASSERT_FALSE(decoded.has_value());
    EXPECT_EQ(decoded.error().rfind("the image could not be read: ", 0), 0u);
    // The limit is 64 MiB, far below the 1,310,720,000 bytes that 16384 x 20000 RGBA pixels would
    // take.
    EXPECT_LT(peak_resident_kib() - before, 64 * 1024) << "peak grew by that many KiB";
}
#endif
