#include "core/bmp.hpp"

#include <cstring>
#include <limits>

namespace glimra::core {

namespace {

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

}  // namespace

std::expected<std::vector<std::uint8_t>, std::string> encode_bmp(const RgbaImage& image) {
    if (!image.valid()) {
        return std::unexpected("image buffer does not match its size");
    }
    const std::uint64_t pixel_bytes = std::uint64_t{image.width} * image.height * 4;
    if (pixel_bytes + bmp_header_size > std::numeric_limits<std::uint32_t>::max() ||
        image.width > static_cast<std::uint32_t>(std::numeric_limits<std::int32_t>::max()) ||
        image.height > static_cast<std::uint32_t>(std::numeric_limits<std::int32_t>::max())) {
        return std::unexpected("image too large for a BMP file");
    }
    std::vector<std::uint8_t> out(bmp_header_size + pixel_bytes);
    std::uint8_t* p = out.data();
    // BITMAPFILEHEADER
    *p++ = 'B';
    *p++ = 'M';
    put32(p, static_cast<std::uint32_t>(out.size()));
    put32(p, 0);
    put32(p, static_cast<std::uint32_t>(bmp_header_size));
    // BITMAPV4HEADER
    put32(p, 108);
    put32(p, image.width);
    put32(p, static_cast<std::uint32_t>(-static_cast<std::int32_t>(image.height)));  // top-down
    put16(p, 1);
    put16(p, 32);
    put32(p, 3);  // BI_BITFIELDS
    put32(p, static_cast<std::uint32_t>(pixel_bytes));
    put32(p, 2835);  // 72 dpi
    put32(p, 2835);
    put32(p, 0);
    put32(p, 0);
    // Masks read from a little-endian 32-bit word: bytes R,G,B,A in memory.
    put32(p, 0x000000FFu);
    put32(p, 0x0000FF00u);
    put32(p, 0x00FF0000u);
    put32(p, 0xFF000000u);
    put32(p, 0x73524742u);       // LCS_sRGB
    std::memset(p, 0, 36 + 12);  // endpoints and gamma
    p += 48;
    std::memcpy(p, image.pixels.data(), image.pixels.size());
    return out;
}

}  // namespace glimra::core
