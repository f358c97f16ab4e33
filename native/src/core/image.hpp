// SPDX-License-Identifier: MIT
#pragma once
// An RGBA image: rows top to bottom, no padding, 8 bits per channel, physical pixels.
#include <cstdint>
#include <vector>

namespace glimra::core {

struct RgbaImage {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::vector<std::uint8_t> pixels;  // width * height * 4 bytes

    [[nodiscard]] bool valid() const { return pixels.size() == std::size_t{width} * height * 4; }
};

}  // namespace glimra::core
