// SPDX-License-Identifier: MIT
#pragma once
// Outputs under a point, and small layer-shell surfaces placed at one: on Wayland a program
// cannot place a window of its own, and sway would tile a toplevel among the others.
#include <gtk-layer-shell.h>
#include <gtk/gtk.h>

namespace glimra::shell::gtk {

// The monitor whose rectangle holds the point (logical pixels on Wayland), and that
// rectangle; null when none does.
inline GdkMonitor* monitor_at(GdkDisplay* display, int x, int y, GdkRectangle* rect = nullptr) {
    for (int i = 0; i < gdk_display_get_n_monitors(display); ++i) {
        GdkMonitor* monitor = gdk_display_get_monitor(display, i);
        GdkRectangle r{};
        gdk_monitor_get_geometry(monitor, &r);
        if (x >= r.x && y >= r.y && x < r.x + r.width && y < r.y + r.height) {
            if (rect) *rect = r;
            return monitor;
        }
    }
    return nullptr;
}

// Makes a window an overlay-layer surface above every window, anchored to its output's
// top-left corner. Before the window is realised.
inline void make_corner_layer(GtkWindow* window, const char* name,
                              GtkLayerShellKeyboardMode keyboard) {
    gtk_layer_init_for_window(window);
    gtk_layer_set_namespace(window, name);
    gtk_layer_set_layer(window, GTK_LAYER_SHELL_LAYER_OVERLAY);
    gtk_layer_set_anchor(window, GTK_LAYER_SHELL_EDGE_LEFT, TRUE);
    gtk_layer_set_anchor(window, GTK_LAYER_SHELL_EDGE_TOP, TRUE);
    gtk_layer_set_keyboard_mode(window, keyboard);
}

// Puts such a surface at the point, by margins from its output's corner; `scale` divides the
// offsets of a point given in the output's own pixels.
inline void place_corner_layer(GtkWindow* window, int x, int y, int scale = 1) {
    GdkRectangle r{};
    if (GdkMonitor* monitor = monitor_at(gdk_display_get_default(), x, y, &r)) {
        gtk_layer_set_monitor(window, monitor);
        gtk_layer_set_margin(window, GTK_LAYER_SHELL_EDGE_LEFT, (x - r.x) / scale);
        gtk_layer_set_margin(window, GTK_LAYER_SHELL_EDGE_TOP, (y - r.y) / scale);
    }
}

}  // namespace glimra::shell::gtk
