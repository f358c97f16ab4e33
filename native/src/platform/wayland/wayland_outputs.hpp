// SPDX-License-Identifier: MIT
#pragma once
// The compositor's outputs as a fresh connection sees them: wl_output for the mode and scale,
// xdg-output for the name and the place in the layout.
#include <cstdint>
#include <expected>
#include <string>
#include <vector>

namespace glimra::platform::wayland {

struct OutputInfo {
    std::string name;  // the compositor's connector name, e.g. "HEADLESS-2", "DP-1"
    // The place in the layout, in logical pixels: what every client of the compositor shares.
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t logical_width = 0;
    std::int32_t logical_height = 0;
    // The output's own pixels (the current mode, turned as the output is).
    std::uint32_t width = 0;
    std::uint32_t height = 0;
};

struct Compositor {
    std::vector<OutputInfo> outputs;  // in the order the compositor announced them
    bool screencopy = false;          // offers zwlr_screencopy_manager_v1
};

// Connects to $WAYLAND_DISPLAY, asks, and disconnects.
std::expected<Compositor, std::string> read_compositor();

}  // namespace glimra::platform::wayland
