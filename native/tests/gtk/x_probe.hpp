// SPDX-License-Identifier: MIT
#pragma once
// What the X server itself says about a shell window: its place, its properties, the focus.
// Include last: Xlib's macros (None, Bool) would break C++ headers after it.
#include <ostream>
#include <string>
#include <vector>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <gdk/gdkx.h>
#include <gtk/gtk.h>

namespace glimra::shell_test {

inline Display* x_display() {
    return GDK_DISPLAY_XDISPLAY(gdk_display_get_default());
}

inline Window x_window(GtkWindow* window) {
    GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(window));
    return gdk ? GDK_WINDOW_XID(gdk) : None;
}

struct Geometry {
    int x = 0, y = 0;
    unsigned width = 0, height = 0;
    bool viewable = false;
    bool operator==(const Geometry&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const Geometry& g) {
    return out << g.width << "x" << g.height << "+" << g.x << "+" << g.y
               << (g.viewable ? " viewable" : " unmapped");
}

// The client window as the X server has it, in root coordinates.
inline Geometry x_geometry(GtkWindow* window) {
    Geometry g;
    const Window xid = x_window(window);
    XWindowAttributes attrs;
    if (!xid || !XGetWindowAttributes(x_display(), xid, &attrs)) return g;
    Window child;
    XTranslateCoordinates(x_display(), xid, attrs.root, 0, 0, &g.x, &g.y, &child);
    g.width = static_cast<unsigned>(attrs.width);
    g.height = static_cast<unsigned>(attrs.height);
    g.viewable = attrs.map_state == IsViewable;
    return g;
}

inline std::vector<std::string> atom_list(GtkWindow* window, const char* property) {
    std::vector<std::string> names;
    Atom type;
    int format;
    unsigned long count, after;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(x_display(), x_window(window), XInternAtom(x_display(), property, False),
                           0, 64, False, XA_ATOM, &type, &format, &count, &after,
                           &data) == Success &&
        data) {
        const auto* atoms = reinterpret_cast<const Atom*>(data);
        for (unsigned long i = 0; i < count; ++i) {
            char* name = XGetAtomName(x_display(), atoms[i]);
            names.emplace_back(name);
            XFree(name);
        }
        XFree(data);
    }
    return names;
}

// The X focus is on the window or on a window inside it (GDK keeps a focus child).
inline bool has_input_focus(GtkWindow* window) {
    Window focus;
    int revert;
    XGetInputFocus(x_display(), &focus, &revert);
    const Window client = x_window(window);
    while (client != None && focus != None && focus != PointerRoot) {
        if (focus == client) return true;
        Window root, parent;
        Window* children = nullptr;
        unsigned count = 0;
        if (!XQueryTree(x_display(), focus, &root, &parent, &children, &count)) return false;
        if (children) XFree(children);
        if (parent == root) return false;
        focus = parent;
    }
    return false;
}

// The window the window manager calls active (_NET_ACTIVE_WINDOW, as `xdotool getactivewindow`).
inline Window active_window() {
    Display* dpy = x_display();
    Atom type;
    int format;
    unsigned long count, after;
    unsigned char* data = nullptr;
    Window active = None;
    if (XGetWindowProperty(dpy, DefaultRootWindow(dpy),
                           XInternAtom(dpy, "_NET_ACTIVE_WINDOW", False), 0, 1, False, XA_WINDOW,
                           &type, &format, &count, &after, &data) == Success &&
        data) {
        if (count == 1) active = *reinterpret_cast<const Window*>(data);
        XFree(data);
    }
    return active;
}

}  // namespace glimra::shell_test
