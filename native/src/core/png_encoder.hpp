// SPDX-License-Identifier: MIT
#pragma once
// A fast PNG encoder for large screenshots: libpng's row filters and zlib level, with strips of
// rows deflated in parallel and joined into one stream.
//
//   auto png = encode_png_fast(image);   // std::expected<bytes, message>
//
// Writes RGB (colour type 2) when every pixel is opaque, RGBA (colour type 6) otherwise, 8 bits
// per channel, not interlaced. Decodes back pixel-exact through decode_png.
#include <cstdint>
#include <expected>
#include <string>
#include <vector>

#include "core/image.hpp"

namespace glimra::core {

// Every alpha byte is 255.
bool is_opaque(const RgbaImage& image);

std::expected<std::vector<std::uint8_t>, std::string> encode_png_fast(const RgbaImage& image);

}  // namespace glimra::core
