// SPDX-License-Identifier: MIT
#pragma once
// The scrolling capture's engine: shows the HUD, aims at the window under the area, scrolls,
// grabs and stitches pass by pass, then writes the scroll log. Runs on a blocking worker.
#include <expected>
#include <string>

#include "app/app.hpp"
#include "core/image.hpp"
#include "core/region.hpp"
#include "core/scroll_area.hpp"
#include "core/scroll_driver.hpp"

namespace glimra::app {

struct ScrollJob {
    core::Rect monitor;  // the frozen monitor, desktop pixels
    float scale = 1.0f;
    core::ScrollArea area;                    // relative to the monitor
    core::StopKey stop = core::StopKey::Esc;  // what the pill says stops the capture
};

// The stitched image, or the error text (no monitor, a failed grab, a fault inside). Every way
// out writes the log, hides the pill and lets go of any input the engine holds.
std::expected<core::RgbaImage, std::string> run_scroll_engine(App& app, const ScrollJob& job);

}  // namespace glimra::app
