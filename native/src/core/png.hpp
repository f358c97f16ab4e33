#pragma once
// PNG decoding to 8-bit RGBA (any colour type, depth or interlace) and PNG encoding of RGBA.
#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <vector>

#include "core/image.hpp"

namespace glimra::core {

// The decoder's own message is the error text.
std::expected<RgbaImage, std::string> decode_png(std::span<const std::uint8_t> bytes);

std::expected<std::vector<std::uint8_t>, std::string> encode_png(const RgbaImage& image);

}  // namespace glimra::core
