// SPDX-License-Identifier: MIT
#pragma once
// Encoders of the formats besides PNG, from the system's libraries: each backend supplies them
// (posix/ with libjpeg-turbo and libwebp; the Win32 build has neither yet and says so).
#include <cstdint>
#include <expected>
#include <string>
#include <vector>

#include "core/image.hpp"

namespace glimra::platform {

// Quality of every JPEG the program writes.
inline constexpr int jpeg_quality = 90;

// Baseline JPEG of the RGB channels (JPEG has no alpha: it is dropped, not blended).
std::expected<std::vector<std::uint8_t>, std::string> encode_jpeg(const core::RgbaImage& image,
                                                                  int quality = jpeg_quality);

// Lossless WebP, alpha kept.
std::expected<std::vector<std::uint8_t>, std::string> encode_webp_lossless(
    const core::RgbaImage& image);

}  // namespace glimra::platform
