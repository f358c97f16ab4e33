// SPDX-License-Identifier: MIT
#include "shell/gtk/window_drag.hpp"

#include <cmath>
#include <utility>

namespace glimra::shell::gtk {

// Turns primary-button presses and motion on the content widget into window moves. A press records
// where the pointer and the window are, motion past GTK's drag threshold places the window
// relative to that record, and a release ends the drag. The handlers return FALSE throughout, so
// the page receives the same events.
WindowDrag::WindowDrag(GtkWindow* window, GtkWidget* content, std::function<void(gint, gint)> moved)
    : m_window(window), m_content(content), m_moved(std::move(moved)) {
    gtk_widget_add_events(
        content, GDK_BUTTON_PRESS_MASK | GDK_BUTTON_RELEASE_MASK | GDK_POINTER_MOTION_MASK);
    // Connected before the view's own handlers run, and never stopping them.
    g_signal_connect(content, "button-press-event", G_CALLBACK(&WindowDrag::on_press), this);
    g_signal_connect(content, "motion-notify-event", G_CALLBACK(&WindowDrag::on_motion), this);
    g_signal_connect(content, "button-release-event", G_CALLBACK(&WindowDrag::on_release), this);
}

// The handlers carry `this` as their data, so they must go before the object does; `m_content` has
// to be still alive here.
WindowDrag::~WindowDrag() {
    g_signal_handlers_disconnect_by_data(m_content, this);
}

gboolean WindowDrag::on_press(GtkWidget*, GdkEventButton* event, gpointer self) {
    auto* drag = static_cast<WindowDrag*>(self);
    // GDK reports a double click as an extra event of another type, which must not restart the
    // drag.
    if (event->button != GDK_BUTTON_PRIMARY || event->type != GDK_BUTTON_PRESS) return FALSE;
    drag->m_pressed = true;
    drag->m_moving = false;
    drag->m_start_x = event->x_root;
    drag->m_start_y = event->y_root;
    gtk_window_get_position(drag->m_window, &drag->m_window_x, &drag->m_window_y);
    return FALSE;
}

gboolean WindowDrag::on_motion(GtkWidget*, GdkEventMotion* event, gpointer self) {
    auto* drag = static_cast<WindowDrag*>(self);
    if (!drag->m_pressed) return FALSE;
    if ((event->state & GDK_BUTTON1_MASK) == 0) {  // the release went elsewhere
        drag->m_pressed = false;
        return FALSE;
    }
    // Root coordinates stay put while the window moves under the pointer. Offsets count from the
    // press, so rounding never adds up: pressed at 500 with the window at 100, a pointer at 512.4
    // gives 12 and places the window at 112.
    const auto dx = static_cast<gint>(std::lround(event->x_root - drag->m_start_x));
    const auto dy = static_cast<gint>(std::lround(event->y_root - drag->m_start_y));
    // A double click's small jitter is no move.
    if (!drag->m_moving && !gtk_drag_check_threshold(drag->m_content, 0, 0, dx, dy)) {
        return FALSE;
    }
    // Stays set until the release, so the window can also be dragged back to within the threshold
    // of its start.
    drag->m_moving = true;
    const gint x = drag->m_window_x + dx;
    const gint y = drag->m_window_y + dy;
    gtk_window_move(drag->m_window, x, y);
    if (drag->m_moved) drag->m_moved(x, y);
    return FALSE;
}

gboolean WindowDrag::on_release(GtkWidget*, GdkEventButton* event, gpointer self) {
    auto* drag = static_cast<WindowDrag*>(self);
    if (event->button == GDK_BUTTON_PRIMARY) {
        drag->m_pressed = false;
        drag->m_moving = false;
    }
    return FALSE;
}

}  // namespace glimra::shell::gtk
