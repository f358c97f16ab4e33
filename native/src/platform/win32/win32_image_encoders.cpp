// SPDX-License-Identifier: MIT
// No JPEG or WebP library is built for Windows yet: names with those extensions are refused.
#include "platform/image_encoders.hpp"

namespace glimra::platform {

std::expected<std::vector<std::uint8_t>, std::string> encode_jpeg(const core::RgbaImage&, int) {
    return std::unexpected("JPEG files cannot be written in this build");
}

std::expected<std::vector<std::uint8_t>, std::string> encode_webp_lossless(const core::RgbaImage&) {
    return std::unexpected("WebP files cannot be written in this build");
}

}  // namespace glimra::platform
