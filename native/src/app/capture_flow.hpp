#pragma once
// Freezing the monitor under the pointer, and showing and hiding the overlay over it.
#include "app/app.hpp"

namespace glimra::app {

// Main thread. Ignored while a scroll capture runs.
void capture_flow(App& app);

// The page has drawn the new frozen image: show the overlay on top with the focus.
void overlay_ready(App& app);

// Hides the overlay and tells the pages; the frozen capture stays.
void hide_overlay(App& app);

// For copy and save: hides the overlay without telling its page, which keeps its selection
// and annotations until it hears "overlay-hidden". False when there is no overlay.
bool set_overlay_aside(App& app);
// Shows the set-aside overlay again as it was, on top with the keyboard. False when it
// cannot come back.
bool bring_overlay_back(App& app);

}  // namespace glimra::app
