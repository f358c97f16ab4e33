// SPDX-License-Identifier: MIT
#pragma once
// The windows on screen as the overlay outlines them: each one's frame (as the window manager
// draws it) and its client area, topmost first, and the list the page gets for one monitor.
#include <cstdint>
#include <string>
#include <vector>

#include "core/region.hpp"

namespace glimra::core {

struct ScreenWindow {
    Rect frame;   // desktop pixels, decorations included
    Rect client;  // desktop pixels, the application's own area
    bool operator==(const ScreenWindow&) const = default;
};

// Border widths around a client area (X11's _NET_FRAME_EXTENTS order: left, right, top,
// bottom). Negative values are taken as none.
struct FrameExtents {
    std::int32_t left = 0, right = 0, top = 0, bottom = 0;
};

// The client area grown by the extents.
Rect grown(const Rect& client, const FrameExtents& extents);
// The client area shrunk by the extents (GTK's invisible shadow borders), never below 1 x 1.
Rect shrunk(const Rect& client, const FrameExtents& extents);

// The part of `r` inside `bounds`, in coordinates relative to `bounds`' top-left corner;
// width and height 0 when they do not meet.
Rect clipped_to(const Rect& r, const Rect& bounds);

// More windows than any desktop shows: a longer list only costs the page's hit tests.
inline constexpr std::size_t window_list_limit = 512;

// The windows seen on `monitor`, clipped to it and relative to its top-left corner (the
// page's image pixels), topmost first as given; windows off the monitor are left out. A client
// area that misses the monitor takes the window's clipped frame.
std::vector<ScreenWindow> windows_on_monitor(const std::vector<ScreenWindow>& topmost_first,
                                             const Rect& monitor);

// [{"frame":[x,y,w,h],"client":[x,y,w,h]},...], in the list's order.
std::string windows_json(const std::vector<ScreenWindow>& windows);

}  // namespace glimra::core
