// SPDX-License-Identifier: MIT
#pragma once
// Reading sway's window tree (`swaymsg -t get_tree`): which window shows at a point of the
// layout, and where a pointer can rest on it outside an area. sway has no windows inside
// windows, so that window is its own top level.
#include <cstdint>
#include <optional>
#include <utility>

#include <nlohmann/json.hpp>

#include "core/region.hpp"

namespace glimra::core {

struct SwayWindow {
    std::uint64_t id = 0;
    Rect surface;  // the client's own part, without sway's title bar and borders; logical
    bool operator==(const SwayWindow&) const = default;
};

// The visible window whose container holds the logical point, floating windows before
// tiled ones; nullopt over the background or on a tree that is not sway's.
std::optional<SwayWindow> sway_window_at(const nlohmann::json& tree, std::int32_t x,
                                         std::int32_t y);

// How far beside an area the pointer rests so that no part of its image, drawn from its hot
// spot, falls inside.
inline constexpr std::int32_t pointer_clearance = 48;

// A point of `surface` just outside `area` (right, below, left, above, in that order), where
// a pointer sends the wheel to the same window without showing in copies of the area;
// nullopt when the area leaves no room.
std::optional<std::pair<std::int32_t, std::int32_t>> beside_area(const Rect& area,
                                                                 const Rect& surface);

}  // namespace glimra::core
