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
    // On X11 root coordinates are physical pixels divided by GTK's whole-number scale: exact.
    // On Wayland at a fractional scale (1.5 drawn at 2) they are the output's logical pixels,
    // which only the page can turn into physical ones: it has them as they came (cx, cy).
    const double scale = std::max(1, gtk_widget_get_scale_factor(view));
    const double cx = x_root - left, cy = y_root - top;
    const long x = std::lround(cx * scale);
    const long y = std::lround(cy * scale);
    char fx[G_ASCII_DTOSTR_BUF_SIZE], fy[G_ASCII_DTOSTR_BUF_SIZE];
    host.run_in_page(WEBKIT_WEB_VIEW(view),
                     "window.__glimraDispatch && window.__glimraDispatch(\"pointer-pixels\", "
                     "{\"kind\":\"" +
                         std::string(kind) + "\",\"x\":" + std::to_string(x) + ",\"y\":" +
                         std::to_string(y) + ",\"cx\":" + g_ascii_dtostr(fx, sizeof fx, cx) +
                         ",\"cy\":" + g_ascii_dtostr(fy, sizeof fy, cy) + "});");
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
