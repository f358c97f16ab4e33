// SPDX-License-Identifier: MIT
#pragma once
// The status pill's window during a scrolling capture.
#include "app/app.hpp"
#include "core/region.hpp"

namespace glimra::app {

inline constexpr const char* hud_label = "hud";

// Undecorated, on top, out of the taskbar and pager, transparent, never focused, let clicks
// through, and cut to the pill without a compositor. Created hidden.
shell::WindowConfig hud_window_config();

// Main thread. Shows the `hud` window at `rect` (physical desktop pixels), creating it on first
// use. It never takes the keyboard focus, so the scrolled window keeps it. Failures are ignored:
// the capture goes on without a pill.
void show_hud_window(App& app, const core::Rect& rect);

// Main thread. Hides the `hud` window if there is one.
void hide_hud_window(App& app);

}  // namespace glimra::app
