// SPDX-License-Identifier: MIT
#pragma once
// Freezing the monitor under the pointer, and showing and hiding the overlay over it.
#include <string_view>

#include "app/app.hpp"
#include "core/image_protocol.hpp"

namespace glimra::app {

// Main thread. Ignored while a scroll capture runs.
void capture_flow(App& app);

// Main thread, once after start: pays, while nothing is shown, what the first capture would
// otherwise pay on top of any other (the grab's shared segment and buffer, the window's first
// size, the native picture's first pixmap). Stores and shows nothing; skipped once a capture
// has been made.
void warm_overlay(App& app);

// The capture shows the overlay at once, with the frozen image painted natively over its
// page. This is the page saying it has drawn that image: it takes over, the picture goes.
void overlay_ready(App& app);

// The "glim" scheme, noting that the overlay page has asked for the frozen image.
core::SchemeResponse serve_image(App& app, std::string_view path);

// Hides the overlay and tells the pages; the frozen capture keeps its geometry, its pixels go.
void hide_overlay(App& app);

// Main thread: the overlay's web process ended, so its page (the selection, the drawing) is
// gone and would show nothing: a shown or set-aside overlay closes, and the desktop says why.
void overlay_page_lost(App& app);

// For copy and save: hides the overlay without telling its page, which keeps its selection
// and annotations until it hears "overlay-hidden". False when there is no overlay.
bool set_overlay_aside(App& app);
// Shows the set-aside overlay again as it was, on top with the keyboard. False when it
// cannot come back.
bool bring_overlay_back(App& app);

}  // namespace glimra::app
