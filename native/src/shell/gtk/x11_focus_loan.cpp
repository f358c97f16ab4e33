// SPDX-License-Identifier: MIT
#include "shell/gtk/x11_focus_loan.hpp"

#include <X11/Xlib.h>
#include <gdk/gdkx.h>

namespace glimra::shell::gtk {

namespace {

GdkWindow* x11_window(GtkWindow* window) {
    GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(window));
    return gdk && GDK_IS_X11_WINDOW(gdk) ? gdk : nullptr;
}

// The top-level window (a child of the root) that holds `focus`, or 0.
Window top_level(Display* display, Window focus) {
    const Window root = DefaultRootWindow(display);
    for (Window at = focus; at != None && at != PointerRoot && at != root;) {
        Window root_seen = 0, parent = 0;
        Window* children = nullptr;
        unsigned count = 0;
        if (!XQueryTree(display, at, &root_seen, &parent, &children, &count)) return 0;
        if (children) XFree(children);
        if (parent == root) return at;
        at = parent;
    }
    return 0;
}

}  // namespace

void X11FocusLoan::take(GtkWindow* window) {
    GdkWindow* gdk = x11_window(window);
    if (!gdk) return;
    GdkDisplay* gdk_display = gdk_window_get_display(gdk);
    Display* display = GDK_DISPLAY_XDISPLAY(gdk_display);
    const Window own = GDK_WINDOW_XID(gdk);
    gdk_x11_display_error_trap_push(gdk_display);
    Window focus = None;
    int revert = 0;
    XGetInputFocus(display, &focus, &revert);
    // Taken again while it has the focus (a click), the window to give it back to stays.
    if (focus != own && top_level(display, focus) != own) m_before = focus;
    // A real time stamp: a focus change older than the last one is ignored.
    XSetInputFocus(display, own, RevertToParent, gdk_x11_get_server_time(gdk));
    gdk_x11_display_error_trap_pop_ignored(gdk_display);
}

void X11FocusLoan::give_back(GtkWindow* window) {
    GdkWindow* gdk = x11_window(window);
    const Window before = m_before;
    m_before = 0;
    if (!gdk || before == 0 || before == PointerRoot) return;
    GdkDisplay* gdk_display = gdk_window_get_display(gdk);
    Display* display = GDK_DISPLAY_XDISPLAY(gdk_display);
    gdk_x11_display_error_trap_push(gdk_display);
    Window focus = None;
    int revert = 0;
    XGetInputFocus(display, &focus, &revert);
    // Only where the focus fell back to nothing when the window went; whoever took it since
    // keeps it. A window that has gone or no longer shows refuses it, which is ignored.
    const Window root = DefaultRootWindow(display);
    if (focus == None || focus == PointerRoot || focus == root) {
        XWindowAttributes attributes{};
        if (XGetWindowAttributes(display, before, &attributes) &&
            attributes.map_state == IsViewable) {
            XSetInputFocus(display, before, RevertToPointerRoot, CurrentTime);
        }
    }
    gdk_x11_display_error_trap_pop_ignored(gdk_display);
}

}  // namespace glimra::shell::gtk
