// SPDX-License-Identifier: MIT
#pragma once
// Sizes that no real image reaches, so that hostile input is refused before it is allocated.
#include <cstddef>
#include <cstdint>

namespace glimra::core {

// The widest real image is one monitor's width; 16384 leaves room beyond 8K and 5K x 2.
inline constexpr std::uint32_t max_image_width = 16384;
// A scrolling capture stops at 40000 rows and may add one more frame of a monitor's height.
inline constexpr std::uint32_t scroll_height_limit = 40000;
inline constexpr std::uint32_t max_image_height = scroll_height_limit + max_image_width;
// An 8K monitor (7680 x 4320) scrolled to the row limit plus one frame: about 340 M pixels.
inline constexpr std::uint64_t max_image_pixels =
    std::uint64_t{7680} * (scroll_height_limit + 4320);

// A raw command body is a PNG of at most one monitor's area; an 8K area that does not
// compress at all is 133 MB.
inline constexpr std::size_t max_raw_body_bytes = std::size_t{256} << 20;

// Command arguments are flat objects; anything nested deeper is not from the program's pages.
inline constexpr std::size_t max_json_depth = 32;

}  // namespace glimra::core
