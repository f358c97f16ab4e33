// SPDX-License-Identifier: MIT
#pragma once
// The window that shows the result of a scrolling capture.
#include <cstdint>
#include <expected>
#include <string>

#include "app/app.hpp"

namespace glimra::app {

inline constexpr const char* preview_label = "preview";

// Main thread. Opens the `preview` window for a width x height result, or refreshes the open
// one (which keeps its title) and brings it forward. Fails only when the window cannot be made.
std::expected<void, std::string> show_preview(App& app, std::uint32_t width, std::uint32_t height);

}  // namespace glimra::app
