// SPDX-License-Identifier: MIT
#pragma once
// Moving a frameless window by dragging its content with the primary button, as its own
// pointer handling rather than the window manager's, so that every press, move and release
// still reaches the page (which tells a double click from a drag).
#include <functional>

#include <gtk/gtk.h>

namespace glimra::shell::gtk {

class WindowDrag {
public:
    // `moved` gets each new place of the window in logical pixels.
    WindowDrag(GtkWindow* window, GtkWidget* content, std::function<void(gint, gint)> moved);
    ~WindowDrag();
    WindowDrag(const WindowDrag&) = delete;
    WindowDrag& operator=(const WindowDrag&) = delete;

private:
    static gboolean on_press(GtkWidget*, GdkEventButton* event, gpointer self);
    static gboolean on_motion(GtkWidget*, GdkEventMotion* event, gpointer self);
    static gboolean on_release(GtkWidget*, GdkEventButton* event, gpointer self);

    GtkWindow* m_window;
    GtkWidget* m_content;
    std::function<void(gint, gint)> m_moved;
    bool m_pressed = false;
    bool m_moving = false;                 // past the drag threshold
    gdouble m_start_x = 0, m_start_y = 0;  // the pointer at the press, root coordinates
    gint m_window_x = 0, m_window_y = 0;   // the window then
};

}  // namespace glimra::shell::gtk
