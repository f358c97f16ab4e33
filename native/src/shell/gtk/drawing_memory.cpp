// SPDX-License-Identifier: MIT
#include "shell/gtk/drawing_memory.hpp"

#include <gdk/gdkx.h>

namespace glimra::shell::gtk {

void give_back_drawing_memory() {
    GdkDisplay* display = gdk_display_get_default();
    if (!display || !GDK_IS_X11_DISPLAY(display)) return;
    // A pool is swept only once the server has done with what was drawn through it.
    gdk_display_sync(display);
    // Large enough that cairo maps it through shared memory, which is when it sweeps the
    // pools; 256 KB of it, for a moment.
    cairo_surface_t* surface = gdk_window_create_similar_surface(
        gdk_get_default_root_window(), CAIRO_CONTENT_COLOR_ALPHA, 256, 256);
    if (!surface) return;
    cairo_surface_t* image = cairo_surface_map_to_image(surface, nullptr);
    cairo_surface_unmap_image(surface, image);
    cairo_surface_destroy(surface);
}

}  // namespace glimra::shell::gtk
