// SPDX-License-Identifier: MIT
#pragma once
// A tall page for scrolling captures: every row differs (green and blue count rows) and has
// detail (red runs across), so any offset can be matched and checked pixel for pixel.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/image.hpp"

namespace glimra::apptest {

inline core::RgbaImage scroll_page_content(std::uint32_t w, std::uint32_t h) {
    core::RgbaImage img{w, h, std::vector<std::uint8_t>(std::size_t{w} * h * 4)};
    for (std::uint32_t y = 0; y < h; ++y) {
        for (std::uint32_t x = 0; x < w; ++x) {
            auto* p = &img.pixels[(std::size_t{y} * w + x) * 4];
            p[0] = static_cast<std::uint8_t>(x * 3 + y);
            p[1] = static_cast<std::uint8_t>(y);
            p[2] = static_cast<std::uint8_t>((y >> 8) * 16 + x / 16);
            p[3] = 255;
        }
    }
    return img;
}

}  // namespace glimra::apptest
