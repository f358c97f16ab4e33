// SPDX-License-Identifier: MIT
#pragma once
// Where the pointer is on a Wayland desktop. No protocol tells a client that, but a surface
// that appears under the pointer is told where it entered: an invisible layer surface is shown
// on every output for the moment it takes to hear back.
#include <expected>
#include <string>
#include <utility>

namespace glimra::platform::wayland {

// Main thread, GTK initialised on its Wayland backend. The point is logical, in the layout
// the outputs share. Fails when no surface is entered in time (a seat without a pointer).
std::expected<std::pair<double, double>, std::string> locate_pointer();

}  // namespace glimra::platform::wayland
