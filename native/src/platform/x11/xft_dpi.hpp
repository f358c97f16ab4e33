// SPDX-License-Identifier: MIT
#pragma once
// The desktop scale from the Xft.dpi resource, which X11 desktops set for all monitors at once.
#include <X11/Xlib.h>

#include <optional>
#include <string>
#include <string_view>

namespace glimra::platform::x11 {

// The Xft.dpi value in a resource-manager text ("Xft.dpi:\t144\n..."); the last entry wins,
// as in Xrm. Nothing when absent, unparsable or not a positive finite number.
std::optional<double> xft_dpi(std::string_view resources);

// The root's RESOURCE_MANAGER property as it is now. XResourceManagerString() is a copy taken
// at connect time, so it would miss an `xrdb -merge` made since. Call with the connection locked.
std::string read_resource_manager(Display* display, Window root);

// Xft.dpi / 96, or 1.0.
float scale_from_resources(std::string_view resources);

}  // namespace glimra::platform::x11
