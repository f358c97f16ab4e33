// SPDX-License-Identifier: MIT
#pragma once
// Binary PPM (P6, 8 bits per channel) as screenshot tools print it, decoded to RGBA.
#include <cstdint>
#include <expected>
#include <span>
#include <string>

#include "core/image.hpp"

namespace glimra::core {

// Refuses anything but a whole P6 image with maxval 255; `max_pixels` bounds the size a header
// may claim before anything is allocated.
std::expected<RgbaImage, std::string> decode_ppm(std::span<const std::uint8_t> bytes,
                                                 std::uint64_t max_pixels);

}  // namespace glimra::core
