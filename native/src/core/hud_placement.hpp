// SPDX-License-Identifier: MIT
#pragma once
// Where the scrolling capture's HUD pill goes on its monitor, clear of the watched area.
//
//   std::optional<HudPlacement> p = place_hud(monitor_width, monitor_height, scale, area);
//   p->x, p->y        top-left corner relative to the monitor (physical pixels)
//   p->width, height  470 x 50 times max(scale, 0.5); the margin is 16 times the same
//   std::nullopt      every candidate overlaps the area: no HUD this time
//
// Candidates in order: top centre, bottom centre, top left, top right; the first that does not
// overlap the area wins (touching edges do not overlap).
#include <cstdint>
#include <optional>

#include "core/scroll_area.hpp"

namespace glimra::core {

struct HudPlacement {
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    bool operator==(const HudPlacement&) const = default;
};

std::optional<HudPlacement> place_hud(std::uint32_t monitor_width, std::uint32_t monitor_height,
                                      float scale, const ScrollArea& area);

}  // namespace glimra::core
