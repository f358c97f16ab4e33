// SPDX-License-Identifier: MIT
#pragma once
// PNG decoding to 8-bit RGBA (any colour type, depth or interlace) and PNG encoding of RGBA.
#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <vector>

#include "core/image.hpp"

namespace glimra::core {

// Errors read "the image could not be read: " and the decoder's own detail. Images beyond
// the sizes in core/limits.hpp are refused from their header, before any allocation.
std::expected<RgbaImage, std::string> decode_png(std::span<const std::uint8_t> bytes);

std::expected<std::vector<std::uint8_t>, std::string> encode_png(const RgbaImage& image);

}  // namespace glimra::core
