// SPDX-License-Identifier: MIT
#include "platform/wayland/wayland_pointer.hpp"

#include <gtk-layer-shell.h>
#include <gtk/gtk.h>

#include <optional>
#include <vector>

namespace glimra::platform::wayland {

namespace {

// Long enough for a loaded compositor to map the surfaces and send the entry; short enough
// that a seat without a pointer costs the capture little.
constexpr guint answer_ms = 300;

// One instance is shared by the windows of a single locate_pointer call and lives on its stack.
// The wait there ends as soon as either field is set.
struct Probe {
    std::optional<std::pair<double, double>> point;
    bool timed_out = false;
};

// The data pointer given to a window's signal handlers. Events arrive in window coordinates, so
// `place` holds the monitor's geometry to turn them into layout coordinates.
struct ProbeWindow {
    Probe* probe = nullptr;
    GdkRectangle place{};
};

// The SOURCE operator replaces the pixels, alpha included; the default OVER would blend a fully
// transparent colour and change nothing. Returning TRUE keeps GTK from drawing its own content
// afterwards.
gboolean draw_nothing(GtkWidget*, cairo_t* cr, gpointer) {
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_rgba(cr, 0, 0, 0, 0);
    cairo_paint(cr);
    return TRUE;
}

// The first event wins and later ones are ignored. With a monitor at (1920, 0), an entry at (100,
// 50) in its window gives (2020, 50).
void record(ProbeWindow* window, double x, double y) {
    if (!window->probe->point) {
        window->probe->point = {window->place.x + x, window->place.y + y};
    }
}

gboolean on_enter(GtkWidget*, GdkEventCrossing* event, gpointer data) {
    record(static_cast<ProbeWindow*>(data), event->x, event->y);
    return TRUE;
}

gboolean on_motion(GtkWidget*, GdkEventMotion* event, gpointer data) {
    record(static_cast<ProbeWindow*>(data), event->x, event->y);
    return TRUE;
}

GtkWidget* probe_window(GdkMonitor* monitor, ProbeWindow* data) {
    GtkWidget* widget = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    GtkWindow* window = GTK_WINDOW(widget);
    // Has to come before the window is realised, because the layer role cannot be given to a
    // surface that already has another.
    gtk_layer_init_for_window(window);
    gtk_layer_set_namespace(window, "glimra-pointer");
    gtk_layer_set_layer(window, GTK_LAYER_SHELL_LAYER_OVERLAY);
    for (const auto edge : {GTK_LAYER_SHELL_EDGE_LEFT, GTK_LAYER_SHELL_EDGE_RIGHT,
                            GTK_LAYER_SHELL_EDGE_TOP, GTK_LAYER_SHELL_EDGE_BOTTOM}) {
        gtk_layer_set_anchor(window, edge, TRUE);
    }
    // -1 lets the surface run under panels instead of being pushed aside by them. Its origin is
    // then the monitor's origin, which record() relies on: a 30-pixel bar on top would otherwise
    // shift y by 30.
    gtk_layer_set_exclusive_zone(window, -1);
    gtk_layer_set_keyboard_mode(window, GTK_LAYER_SHELL_KEYBOARD_MODE_NONE);
    gtk_layer_set_monitor(window, monitor);
    if (GdkVisual* visual = gdk_screen_get_rgba_visual(gtk_widget_get_screen(widget))) {
        gtk_widget_set_visual(widget, visual);
    }
    gtk_widget_set_app_paintable(widget, TRUE);
    gtk_widget_add_events(widget, GDK_ENTER_NOTIFY_MASK | GDK_POINTER_MOTION_MASK);
    g_signal_connect(widget, "draw", G_CALLBACK(draw_nothing), nullptr);
    g_signal_connect(widget, "enter-notify-event", G_CALLBACK(on_enter), data);
    g_signal_connect(widget, "motion-notify-event", G_CALLBACK(on_motion), data);
    return widget;
}

}  // namespace

std::expected<std::pair<double, double>, std::string> locate_pointer() {
    GdkDisplay* display = gdk_display_get_default();
    const int count = display ? gdk_display_get_n_monitors(display) : 0;
    Probe probe;
    // Sized up front because the signal handlers keep pointers to the elements; growing the vector
    // later would move them.
    std::vector<ProbeWindow> data(static_cast<std::size_t>(count));
    std::vector<GtkWidget*> windows;
    for (int i = 0; i < count; ++i) {
        GdkMonitor* monitor = gdk_display_get_monitor(display, i);
        data[i].probe = &probe;
        gdk_monitor_get_geometry(monitor, &data[i].place);
        windows.push_back(probe_window(monitor, &data[i]));
        gtk_widget_show(windows.back());
    }
    // Also wakes the blocking loop below, which on a seat without a pointer might otherwise wait
    // forever.
    const guint timer = g_timeout_add(
        answer_ms,
        [](gpointer p) -> gboolean {
            static_cast<Probe*>(p)->timed_out = true;
            return G_SOURCE_REMOVE;
        },
        &probe);
    while (count > 0 && !probe.point && !probe.timed_out) g_main_context_iteration(nullptr, TRUE);
    // A timer that fired has already removed itself. One still pending must go, since it points at
    // `probe` on this stack.
    if (!probe.timed_out) g_source_remove(timer);
    for (GtkWidget* window : windows) gtk_widget_destroy(window);
    // Gone from the screen before anything is grabbed.
    if (display) gdk_display_sync(display);
    if (!probe.point) return std::unexpected("no output saw the pointer");
    return *probe.point;
}

}  // namespace glimra::platform::wayland
