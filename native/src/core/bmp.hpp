#pragma once
// BMP file encoding of an RGBA image: 32 bpp with alpha, top-down rows.
#include <cstdint>
#include <expected>
#include <string>
#include <vector>

#include "core/image.hpp"

namespace glimra::core {

// A BITMAPV4HEADER with BI_BITFIELDS masks, which web engines decode with alpha intact.
std::expected<std::vector<std::uint8_t>, std::string> encode_bmp(const RgbaImage& image);

inline constexpr std::size_t bmp_header_size = 14 + 108;

}  // namespace glimra::core
