// SPDX-License-Identifier: MIT
#pragma once
// Pins: the selection with its annotations kept on screen in a small frameless window of its
// own (`pin-N`), moved by dragging, zoomed by the wheel, copied and closed from its page.
#include <cstdint>
#include <vector>

#include "app/output.hpp"
#include "core/pin_commands.hpp"

namespace glimra::app {

// Background task: the raw body of pin_image. The overlay goes as after a copy.
CommandResult pin_image(App& app, std::vector<std::uint8_t> body);
// Main thread: the pin's page has drawn its image; the window shows, on top, with the focus.
CommandResult pin_ready(App& app, std::uint32_t pin);
// Background task: the pin's image to the clipboard, as a copy from the overlay.
CommandResult copy_pin(App& app, std::uint32_t pin);
// Main thread: the window steps through the zoom levels, keeping the point under the pointer.
// Answers {"zoom": percent}.
CommandResult zoom_pin(App& app, const core::PinZoom& zoom);
// Main thread: the window goes and the image is freed.
CommandResult close_pin(App& app, std::uint32_t pin);

}  // namespace glimra::app
