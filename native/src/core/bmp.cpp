// SPDX-License-Identifier: MIT
#include "core/bmp.hpp"

#include <cstring>
#include <limits>

namespace glimra::core {

namespace {

// Writes 32-bit top-down BMP data: encode_bmp() builds a whole file from an RgbaImage, while
// bgrx_bmp_size() and write_bgrx_bmp_header() serve a caller that places the pixels itself.
// put16() and put32() store little-endian on any host and move the pointer on, so the order of
// calls in write_header() is the file layout.
void put16(std::uint8_t*& p, std::uint16_t v) {
    p[0] = static_cast<std::uint8_t>(v);
    p[1] = static_cast<std::uint8_t>(v >> 8);
    p += 2;
}

void put32(std::uint8_t*& p, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) {
        p[i] = static_cast<std::uint8_t>(v >> (8 * i));
    }
    p += 4;
}

std::expected<std::uint64_t, std::string> pixel_bytes(std::uint32_t width, std::uint32_t height,
                                                      std::size_t header) {
    // In 64 bits, since 65536 x 16384 x 4 is exactly 2^32 and would wrap to 0 in 32. Sides above
    // 2147483647 are refused below, both because the header stores them signed and because only
    // such sides could wrap this product.
    const std::uint64_t bytes = std::uint64_t{width} * height * 4;
    if (bytes + header > std::numeric_limits<std::uint32_t>::max() ||
        width > static_cast<std::uint32_t>(std::numeric_limits<std::int32_t>::max()) ||
        height > static_cast<std::uint32_t>(std::numeric_limits<std::int32_t>::max())) {
        return std::unexpected("image too large for a BMP file");
    }
    return bytes;
}

struct Masks {
    std::uint32_t red, green, blue, alpha;
};

// BITMAPFILEHEADER and BITMAPV4HEADER: 32 bpp, top-down, BI_BITFIELDS with `masks` as read
// from a little-endian 32-bit word, sRGB.
void write_header(std::uint8_t* p, std::uint32_t width, std::uint32_t height,
                  std::uint32_t pixel_offset, std::uint32_t pixels, Masks masks) {
    *p++ = 'B';
    *p++ = 'M';
    put32(p, pixel_offset + pixels);
    put32(p, 0);
    put32(p, pixel_offset);
    // Size of the V4 header that starts with this field; with the 14 bytes before it,
    // write_header() fills 122 bytes.
    put32(p, 108);
    put32(p, width);
    // A negative height marks the first row as the top one: 1080 is stored as -1080, or
    // 0xFFFFFBC8.
    put32(p, static_cast<std::uint32_t>(-static_cast<std::int32_t>(height)));  // top-down
    put16(p, 1);
    put16(p, 32);
    put32(p, 3);  // BI_BITFIELDS
    put32(p, pixels);
    put32(p, 2835);  // 72 dpi
    put32(p, 2835);
    put32(p, 0);
    put32(p, 0);
    put32(p, masks.red);
    put32(p, masks.green);
    put32(p, masks.blue);
    put32(p, masks.alpha);
    put32(p, 0x73524742u);       // LCS_sRGB
    std::memset(p, 0, 36 + 12);  // endpoints and gamma
}

}  // namespace

std::expected<std::vector<std::uint8_t>, std::string> encode_bmp(const RgbaImage& image) {
    // The copy below takes its length from the buffer but its room from width and height, so the
    // two must agree.
    if (!image.valid()) {
        return std::unexpected("image buffer does not match its size");
    }
    const auto pixels = pixel_bytes(image.width, image.height, bmp_header_size);
    if (!pixels) return std::unexpected(pixels.error());
    std::vector<std::uint8_t> out(bmp_header_size + *pixels);
    // Bytes R,G,B,A in memory.
    write_header(out.data(), image.width, image.height, bmp_header_size,
                 static_cast<std::uint32_t>(*pixels),
                 {0x000000FFu, 0x0000FF00u, 0x00FF0000u, 0xFF000000u});
    std::memcpy(out.data() + bmp_header_size, image.pixels.data(), image.pixels.size());
    return out;
}

std::expected<std::size_t, std::string> bgrx_bmp_size(std::uint32_t width, std::uint32_t height) {
    const auto pixels = pixel_bytes(width, height, bgrx_bmp_pixel_offset);
    if (!pixels) return std::unexpected(pixels.error());
    return static_cast<std::size_t>(bgrx_bmp_pixel_offset + *pixels);
}

// The size is not checked again here: width and height must have passed bgrx_bmp_size(), and
// `file` must hold at least the bytes before the pixels.
void write_bgrx_bmp_header(std::span<std::uint8_t> file, std::uint32_t width,
                           std::uint32_t height) {
    // Clears up to the pixel offset, so any gap after the header holds zeros.
    std::memset(file.data(), 0, bgrx_bmp_pixel_offset);
    // Bytes B,G,R,X in memory; no alpha mask, so decoders take every pixel as opaque.
    write_header(file.data(), width, height, bgrx_bmp_pixel_offset,
                 static_cast<std::uint32_t>(std::uint64_t{width} * height * 4),
                 {0x00FF0000u, 0x0000FF00u, 0x000000FFu, 0});
}

}  // namespace glimra::core
