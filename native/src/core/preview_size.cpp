// SPDX-License-Identifier: MIT
#include "core/preview_size.hpp"

#include <algorithm>

namespace glimra::core {

namespace {

// Room around the image: the page's padding and a scroll bar across, the header and the
// padding down.
constexpr std::uint64_t chrome_width = 2 * 18 + 16;
constexpr std::uint64_t chrome_height = 52 + 2 * 18;
// Enough for the header's buttons, however small the image.
constexpr std::uint64_t least_width = 480;
constexpr std::uint64_t least_height = 320;

// `wanted` within [least, 90 % of the monitor]; a monitor smaller than `least` wins.
std::uint32_t fit(std::uint64_t wanted, std::uint64_t least, std::uint32_t monitor) {
    const std::uint64_t most = std::uint64_t{monitor} * 9 / 10;
    return static_cast<std::uint32_t>(std::min(std::max(wanted, least), most));
}

}  // namespace

Rect preview_window_rect(std::uint32_t image_width, std::uint32_t image_height,
                         const Rect& monitor) {
    Rect r;
    r.width = fit(image_width + chrome_width, least_width, monitor.width);
    r.height = fit(image_height + chrome_height, least_height, monitor.height);
    r.x = monitor.x + static_cast<std::int32_t>((monitor.width - r.width) / 2);
    r.y = monitor.y + static_cast<std::int32_t>((monitor.height - r.height) / 2);
    return r;
}

}  // namespace glimra::core
