// SPDX-License-Identifier: MIT
#pragma once
// The area a scrolling capture watches, in physical pixels relative to its monitor's top-left
// corner. Shared by the stitching, the scroll log and the HUD placement.
#include <algorithm>
#include <cstdint>
#include <optional>

#include "core/region.hpp"

namespace glimra::core {

struct ScrollArea {
    std::uint32_t x = 0;
    std::uint32_t y = 0;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    bool operator==(const ScrollArea&) const = default;
};

// The part of `area` (relative to `monitor`) that `window` (a desktop rectangle) covers, when
// that is less than the area and still an area to scroll (20 x 40 at least): a loosely drawn
// selection would otherwise stitch the desktop around the window into every step.
inline std::optional<ScrollArea> clip_to_window(const Rect& monitor, const ScrollArea& area,
                                                const Rect& window) {
    const std::int64_t ax = std::int64_t{monitor.x} + area.x, ay = std::int64_t{monitor.y} + area.y;
    const std::int64_t left = std::max(ax, std::int64_t{window.x});
    const std::int64_t top = std::max(ay, std::int64_t{window.y});
    const std::int64_t right = std::min(ax + area.width, std::int64_t{window.x} + window.width);
    const std::int64_t bottom = std::min(ay + area.height, std::int64_t{window.y} + window.height);
    if (right - left < 20 || bottom - top < 40) return std::nullopt;
    const ScrollArea clipped{
        static_cast<std::uint32_t>(left - monitor.x), static_cast<std::uint32_t>(top - monitor.y),
        static_cast<std::uint32_t>(right - left), static_cast<std::uint32_t>(bottom - top)};
    if (clipped == area) return std::nullopt;
    return clipped;
}

}  // namespace glimra::core
