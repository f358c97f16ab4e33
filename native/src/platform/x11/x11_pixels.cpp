// SPDX-License-Identifier: MIT
#include "platform/x11/x11_pixels.hpp"

#include <X11/Xutil.h>

#include <algorithm>
#include <bit>
#include <cstring>
#include <span>
#include <string>

#include "core/pixel_format.hpp"
#include "core/region.hpp"

namespace glimra::platform::x11 {

namespace {

// Rows are copied and converted in blocks small enough to stay in the cache between the two,
// so the pixels cross main memory once.
constexpr std::size_t block_bytes = 256 * 1024;

core::RgbaImage convert_bgrx(const XImage& image, std::size_t bytes) {
    const auto width = static_cast<std::uint32_t>(image.width);
    const auto height = static_cast<std::uint32_t>(image.height);
    // `row` is the packed length of a row in the output, `stride` the distance between rows in the
    // XImage. They differ when the server pads its rows, and the padding must not reach the
    // output.
    const std::size_t row = std::size_t{width} * 4;
    const std::size_t stride = static_cast<std::size_t>(image.bytes_per_line);
    const auto* src = reinterpret_cast<const std::uint8_t*>(image.data);
    core::RgbaImage out{width, height, {}};
    // reserve + insert avoids the zero-filling pass of a sized vector.
    out.pixels.reserve(bytes);
    // A width of 1920 gives rows of 7680 bytes and so 34 rows per block. A row longer than a block
    // still has to advance the loop, hence the minimum of 1.
    const std::size_t rows_per_block = std::max<std::size_t>(1, block_bytes / row);
    for (std::size_t y = 0; y < height; y += rows_per_block) {
        const std::size_t rows = std::min<std::size_t>(rows_per_block, height - y);
        // Marks where this block begins, so that the conversion below touches only the rows just
        // appended. Swapping earlier rows a second time would turn them back to BGR.
        const std::size_t start = out.pixels.size();
        if (stride == row) {
            out.pixels.insert(out.pixels.end(), src + y * row, src + (y + rows) * row);
        } else {
            for (std::size_t r = y; r < y + rows; ++r) {
                out.pixels.insert(out.pixels.end(), src + r * stride, src + r * stride + row);
            }
        }
        core::bgra_to_rgba(std::span(out.pixels).subspan(start), core::AlphaRule::Opaque);
    }
    return out;
}

// One colour channel cut out of a pixel by its mask and scaled to 8 bits. Mask 0xF800 gives shift
// 11 and max 31, so a raw value of 16 becomes (16 * 255 + 15) / 31 = 132, and 31 becomes 255. The
// scaling expects the mask bits to be contiguous.
struct Channel {
    unsigned long mask = 0;
    int shift = 0;
    unsigned long max = 0;

    explicit Channel(unsigned long m)
        : mask(m), shift(m ? std::countr_zero(m) : 0), max(m ? m >> shift : 0) {}
    // Adding max / 2 rounds to the nearest value instead of down. A zero mask would divide by zero
    // here, which is why masks_usable has to accept the image first.
    [[nodiscard]] std::uint8_t value(unsigned long pixel) const {
        const unsigned long v = (pixel & mask) >> shift;
        return static_cast<std::uint8_t>((v * 255 + max / 2) / max);
    }
};

core::RgbaImage convert_by_masks(XImage& image, std::size_t bytes) {
    const Channel red(image.red_mask), green(image.green_mask), blue(image.blue_mask);
    core::RgbaImage out{
        static_cast<std::uint32_t>(image.width), static_cast<std::uint32_t>(image.height), {}};
    out.pixels.resize(bytes);
    std::uint8_t* p = out.pixels.data();
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x, p += 4) {
            // XGetPixel deals with the image's byte order and bits per pixel, so this loop needs
            // only the masks.
            const unsigned long pixel = XGetPixel(&image, x, y);
            p[0] = red.value(pixel);
            p[1] = green.value(pixel);
            p[2] = blue.value(pixel);
            p[3] = 255;
        }
    }
    return out;
}

// Palette images typically have zero masks and are turned down here, as are channels that share
// bits or need more bits than a pixel has. A 5-6-5 layout passes with 16 mask bits in 16 bits per
// pixel.
bool masks_usable(const XImage& image) {
    const unsigned long all = image.red_mask | image.green_mask | image.blue_mask;
    return image.format == ZPixmap && image.red_mask && image.green_mask && image.blue_mask &&
           (image.red_mask & image.green_mask) == 0 && (image.red_mask & image.blue_mask) == 0 &&
           (image.green_mask & image.blue_mask) == 0 && std::popcount(all) <= image.bits_per_pixel;
}

}  // namespace

bool is_bgrx(const XImage& image) {
    // The host's order matters as well as the image's, because the callers read the data as plain
    // bytes. Padded rows are accepted, so callers must still compare bytes_per_line with the
    // packed row length.
    return std::endian::native == std::endian::little && image.format == ZPixmap &&
           image.bits_per_pixel == 32 && image.byte_order == LSBFirst &&
           image.red_mask == 0xFF0000 && image.green_mask == 0xFF00 && image.blue_mask == 0xFF &&
           image.bytes_per_line >= image.width * 4;
}

std::expected<core::RgbaImage, core::CaptureError> rgba_from_ximage(XImage& image) {
    // Negative sizes have to be refused before the casts below, where -1 would become 4294967295.
    if (image.width < 0 || image.height < 0 || !image.data) {
        return std::unexpected(core::CaptureError::message("Get RGBA data failed"));
    }
    auto bytes = core::grab_byte_count(static_cast<std::uint32_t>(image.width),
                                       static_cast<std::uint32_t>(image.height));
    if (!bytes) {
        return std::unexpected(bytes.error());
    }
    if (is_bgrx(image)) {
        return convert_bgrx(image, *bytes);
    }
    if (!masks_usable(image)) {
        return std::unexpected(core::CaptureError::message(
            "the screen's pixel format (depth " + std::to_string(image.depth) + ", " +
            std::to_string(image.bits_per_pixel) + " bits per pixel) has no colour masks"));
    }
    return convert_by_masks(image, *bytes);
}

std::expected<void, core::CaptureError> bgrx_from_ximage(XImage& image,
                                                         std::span<std::uint8_t> out) {
    // A negative width wraps in this cast, but the test below refuses it before `row` is looked
    // at. `out` must match the image exactly; a larger buffer is refused too.
    const std::size_t row = static_cast<std::size_t>(image.width) * 4;
    if (image.width < 0 || image.height < 0 || !image.data ||
        out.size() != row * static_cast<std::size_t>(image.height)) {
        return std::unexpected(core::CaptureError::message("Get RGBA data failed"));
    }
    // The fourth byte is copied as the server sent it, so readers of these rows cannot take it for
    // alpha.
    if (is_bgrx(image)) {
        const auto stride = static_cast<std::size_t>(image.bytes_per_line);
        const auto* src = reinterpret_cast<const std::uint8_t*>(image.data);
        if (stride == row) {
            std::memcpy(out.data(), src, out.size());
        } else {
            for (std::size_t y = 0; y < static_cast<std::size_t>(image.height); ++y) {
                std::memcpy(out.data() + y * row, src + y * stride, row);
            }
        }
        return {};
    }
    // BGRX images have returned by now, so this goes through the channel masks or reports why it
    // cannot. `out` stays untouched on an error; otherwise it receives the RGBA pixels and has red
    // and blue swapped in place.
    auto rgba = rgba_from_ximage(image);
    if (!rgba) return std::unexpected(rgba.error());
    std::memcpy(out.data(), rgba->pixels.data(), out.size());
    core::bgra_to_rgba(out, core::AlphaRule::Opaque);  // the swap is its own inverse
    return {};
}

}  // namespace glimra::platform::x11
