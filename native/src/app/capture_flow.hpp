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

}  // namespace glimra::app
