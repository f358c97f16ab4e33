// SPDX-License-Identifier: MIT
// Screen images of every true-colour layout become the same RGBA pixels.
// gtest first: Xlib's None and Bool macros break its headers.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <array>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "platform/x11/x11_pixels.hpp"

namespace glimra::platform::x11 {
namespace {

// Paints one colour formula into in-memory XImages of several layouts and checks that
// rgba_from_ximage turns them all into the expected RGBA bytes. A Layout describes the pixel
// format, make_image builds the image from it, and place encodes each 8-bit channel into its
// mask's bits. Narrow channels lose precision on the way, so the result is compared with expand,
// which predicts the byte a field reads back as, and not with the original colour. Further tests
// cover is_bgrx and an image without colour masks.
struct ImageFree {
    void operator()(XImage* image) const { XDestroyImage(image); }
};

struct Layout {
    const char* name;
    int depth, bits_per_pixel, byte_order;
    unsigned long red, green, blue;
    int extra_stride;  // bytes of padding after each row
};

// A zeroed image in `layout`, made without a display (XDestroyImage frees both blocks).
std::unique_ptr<XImage, ImageFree> make_image(const Layout& l, int width, int height) {
    // Rounds the row's bits up to whole bytes before adding the padding: 37 pixels at 24 bits are
    // 888 bits or 111 bytes, and at 32 bits with 12 extra bytes the row takes 148 + 12 = 160.
    const int stride = (width * l.bits_per_pixel + 7) / 8 + l.extra_stride;
    auto* image = static_cast<XImage*>(std::calloc(1, sizeof(XImage)));
    image->width = width;
    image->height = height;
    image->format = ZPixmap;
    image->data = static_cast<char*>(std::calloc(std::size_t(stride) * height, 1));
    image->byte_order = l.byte_order;
    image->bitmap_unit = 32;
    image->bitmap_bit_order = l.byte_order;
    image->bitmap_pad = 8;
    image->depth = l.depth;
    image->bytes_per_line = stride;
    image->bits_per_pixel = l.bits_per_pixel;
    image->red_mask = l.red;
    image->green_mask = l.green;
    image->blue_mask = l.blue;
    // Installs the image's function pointers, chosen from the fields set above, so it has to come
    // after them. XPutPixel and XDestroyImage call through those pointers.
    XInitImage(image);
    return std::unique_ptr<XImage, ImageFree>(image);
}

// An 8-bit channel value as the field of `mask` holds it, and what that field reads back as.
unsigned long field(std::uint8_t value, unsigned long mask) {
    // The largest value the field can hold: 0x07E0 has five trailing zeros, giving 0x3F = 63. The
    // mask must not be zero, since the count of trailing zeros is then undefined.
    const unsigned long max = mask >> __builtin_ctzl(mask);
    // Scales 0..255 to 0..max and truncates: 200 in a five-bit field is 200 * 31 / 255 = 24.
    return value * max / 255;
}
unsigned long place(std::uint8_t value, unsigned long mask) {
    return field(value, mask) << __builtin_ctzl(mask);
}
std::uint8_t expand(std::uint8_t value, unsigned long mask) {
    const unsigned long max = mask >> __builtin_ctzl(mask);
    // Adding max / 2 rounds to the nearest byte. The 24 from a five-bit 200 becomes (6120 + 15) /
    // 31 = 197, while in a ten-bit field 200 survives as 200.
    return static_cast<std::uint8_t>((field(value, mask) * 255 + max / 2) / max);
}

TEST(RgbaFromXImage, EveryTrueColourLayoutGivesTheSameRgba) {
    const Layout layouts[] = {
        {"BGRX", 24, 32, LSBFirst, 0xFF0000, 0xFF00, 0xFF, 0},
        {"BGRX padded rows", 24, 32, LSBFirst, 0xFF0000, 0xFF00, 0xFF, 12},
        {"RGBX", 24, 32, LSBFirst, 0xFF, 0xFF00, 0xFF0000, 0},
        {"BGRX big-endian", 24, 32, MSBFirst, 0xFF0000, 0xFF00, 0xFF, 0},
        {"RGB565", 16, 16, LSBFirst, 0xF800, 0x07E0, 0x001F, 0},
        {"packed 24 bpp", 24, 24, LSBFirst, 0xFF0000, 0xFF00, 0xFF, 0},
        {"ten bits", 30, 32, LSBFirst, 0x3FF00000, 0xFFC00, 0x3FF, 0},
    };
    const int width = 37, height = 5;
    // Each channel follows its own formula in x and y, so swapped channels or shifted rows show up
    // as mismatches. The casts wrap: red at x = 36, y = 4 is 256, stored as 0.
    auto colour = [](int x, int y) {
        return std::array<std::uint8_t, 3>{static_cast<std::uint8_t>(x * 7 + y),
                                           static_cast<std::uint8_t>(255 - x * 3),
                                           static_cast<std::uint8_t>(y * 50 + x)};
    };
    for (const Layout& l : layouts) {
        SCOPED_TRACE(l.name);
        auto image = make_image(l, width, height);
        // The bits of a 32-bit pixel that no channel uses, filled below with a nonzero pattern.
        // BGRX gets 0x5A in its top byte, so a conversion that copied it as alpha would miss the
        // required 255.
        const unsigned long spare =
            ~(l.red | l.green | l.blue) & (l.bits_per_pixel == 32 ? 0xFFFFFFFFul : 0ul);
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                const auto c = colour(x, y);
                XPutPixel(image.get(), x, y,
                          place(c[0], l.red) | place(c[1], l.green) | place(c[2], l.blue) |
                              (spare & 0x5A5A5A5Aul));
            }
        }
        auto rgba = rgba_from_ximage(*image);
        ASSERT_TRUE(rgba.has_value()) << rgba.error().display();
        ASSERT_EQ(rgba->width, unsigned(width));
        ASSERT_EQ(rgba->height, unsigned(height));
        ASSERT_TRUE(rgba->valid());
        // Counts mismatches so that a broken layout gives one failure, not up to 37 * 5 = 185.
        int wrong = 0;
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                const auto c = colour(x, y);
                const std::uint8_t* p = &rgba->pixels[(std::size_t(y) * width + x) * 4];
                wrong += p[0] != expand(c[0], l.red) || p[1] != expand(c[1], l.green) ||
                         p[2] != expand(c[2], l.blue) || p[3] != 255;
            }
        }
        EXPECT_EQ(wrong, 0);
    }
}

TEST(RgbaFromXImage, OnlyTheCommonLayoutTakesTheFastPath) {
    const Layout common{"BGRX", 24, 32, LSBFirst, 0xFF0000, 0xFF00, 0xFF, 0};
    // Differs from the common layout in its masks alone, as the next one does in byte order alone,
    // so is_bgrx has to look at both.
    const Layout swapped{"RGBX", 24, 32, LSBFirst, 0xFF, 0xFF00, 0xFF0000, 0};
    const Layout big{"BGRX big-endian", 24, 32, MSBFirst, 0xFF0000, 0xFF00, 0xFF, 0};
    EXPECT_TRUE(is_bgrx(*make_image(common, 4, 4)));
    EXPECT_FALSE(is_bgrx(*make_image(swapped, 4, 4)));
    EXPECT_FALSE(is_bgrx(*make_image(big, 4, 4)));
}

TEST(RgbaFromXImage, AnIndexedScreenIsAnErrorNotGarbage) {
    // With all masks zero a pixel is just an index into a colour map, which the image does not
    // carry, so no RGBA can be worked out from it.
    const Layout indexed{"indexed", 8, 8, LSBFirst, 0, 0, 0, 0};
    auto rgba = rgba_from_ximage(*make_image(indexed, 4, 4));
    ASSERT_FALSE(rgba.has_value());
    EXPECT_EQ(rgba.error().kind(), core::CaptureError::Kind::Message);
}

}  // namespace
}  // namespace glimra::platform::x11
