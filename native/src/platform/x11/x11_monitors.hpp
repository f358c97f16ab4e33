// SPDX-License-Identifier: MIT
#pragma once
// The monitors as XRandR reports them right now, clipped to the root window.
#include <X11/Xlib.h>

#include <cstdint>
#include <vector>

#include "core/region.hpp"

namespace glimra::platform::x11 {

// A monitor's identity is its XRandR name atom, which survives a change of its geometry.
// With no monitors at all the whole root serves as one, under an id no atom can take
// (atoms have 29 bits).
inline constexpr std::uint64_t root_monitor_id = std::uint64_t{1} << 32;

struct MonitorRect {
    std::uint64_t id = 0;
    core::Rect rect;
};

struct RootSize {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
};

// Asks the server afresh; call with the connection locked.
RootSize query_root_size(Display* display, Window root);
std::vector<MonitorRect> query_monitors(Display* display, Window root);

// `rect` cut to the root (X has no negative coordinates); empty rects keep their corner.
core::Rect clip_to_root(std::int64_t x, std::int64_t y, std::int64_t width, std::int64_t height,
                        RootSize root);

bool contains(const core::Rect& rect, std::int32_t x, std::int32_t y);

}  // namespace glimra::platform::x11
