// SPDX-License-Identifier: MIT
#pragma once
// The windows on an X screen, topmost first: the root's children in stacking order, each
// frame from _NET_FRAME_EXTENTS around its client (GTK's shadow borders taken off), and
// override-redirect menus and tooltips as they are.
#include <vector>

#include "core/screen_windows.hpp"
#include "platform/x11/x11_connection.hpp"

namespace glimra::platform::x11 {

// A handful of round trips whatever the number of windows: each level of the walk sends all
// its requests before it reads any answer. A window that goes during the walk is left out.
std::vector<core::ScreenWindow> list_windows(X11Connection& connection);

}  // namespace glimra::platform::x11
