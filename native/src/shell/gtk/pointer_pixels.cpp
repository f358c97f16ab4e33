// SPDX-License-Identifier: MIT
#include "shell/gtk/pointer_pixels.hpp"

#include <algorithm>
#include <cmath>
#include <string>

namespace glimra::shell::gtk {

namespace {

void tell(WebHost& host, GtkWidget* view, const char* kind, double x_root, double y_root) {
    GdkWindow* window = gtk_widget_get_window(view);
    if (!window) return;
    gint left = 0, top = 0;
    gdk_window_get_origin(window, &left, &top);
    if (!gtk_widget_get_has_window(view)) {
        GtkAllocation at{};
        gtk_widget_get_allocation(view, &at);
        left += at.x;
        top += at.y;
    }
    // Root coordinates are physical pixels divided by GTK's whole-number scale: exact.
    const double scale = std::max(1, gtk_widget_get_scale_factor(view));
    const long x = std::lround((x_root - left) * scale);
    const long y = std::lround((y_root - top) * scale);
    host.run_in_page(WEBKIT_WEB_VIEW(view),
                     "window.__glimraDispatch && window.__glimraDispatch(\"pointer-pixels\", "
                     "{\"kind\":\"" +
                         std::string(kind) + "\",\"x\":" + std::to_string(x) +
                         ",\"y\":" + std::to_string(y) + "});");
}

// Connected before the view's own handlers, so the script is on its way to the page ahead
// of the event; the event itself goes on untouched.
gboolean on_button(GtkWidget* view, GdkEventButton* event, gpointer host) {
    // A double click also arrives as a second press, which is the one the page sees.
    if (event->type == GDK_BUTTON_PRESS || event->type == GDK_BUTTON_RELEASE) {
        tell(*static_cast<WebHost*>(host), view, event->type == GDK_BUTTON_PRESS ? "down" : "up",
             event->x_root, event->y_root);
    }
    return FALSE;
}

gboolean on_motion(GtkWidget* view, GdkEventMotion* event, gpointer host) {
    tell(*static_cast<WebHost*>(host), view, "move", event->x_root, event->y_root);
    return FALSE;
}

}  // namespace

void tell_pointer_pixels(WebHost& host, WebKitWebView* view) {
    g_signal_connect(view, "button-press-event", G_CALLBACK(on_button), &host);
    g_signal_connect(view, "button-release-event", G_CALLBACK(on_button), &host);
    g_signal_connect(view, "motion-notify-event", G_CALLBACK(on_motion), &host);
}

}  // namespace glimra::shell::gtk
