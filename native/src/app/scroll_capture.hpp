// SPDX-License-Identifier: MIT
#pragma once
// The start_scroll_capture command: checks the area, hides the overlay, runs the engine with
// Esc registered, then stores the result as PNG and opens the preview.
#include "app/output.hpp"
#include "core/scroll_area.hpp"

namespace glimra::app {

// Background-task body; answers once the whole capture has ended.
CommandResult start_scroll_capture(App& app, core::ScrollArea area);

}  // namespace glimra::app
