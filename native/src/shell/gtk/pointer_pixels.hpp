// SPDX-License-Identifier: MIT
#pragma once
// The pointer in physical pixels for one page, told just before each press, move and release
// reaches it. The engine gives pages whole CSS pixels, so at a fractional scale (150 %) the
// pixel under the pointer is lost on the way; a page that works to the pixel hears
// "pointer-pixels" ({kind: "down" | "move" | "up", x, y}, relative to the view) first.
#include <webkit2/webkit2.h>

#include "shell/gtk/web_host.hpp"

namespace glimra::shell::gtk {

// For the life of `view`; `host` outlives it.
void tell_pointer_pixels(WebHost& host, WebKitWebView* view);

}  // namespace glimra::shell::gtk
