// SPDX-License-Identifier: MIT
#pragma once
// The X input focus for a window no window manager handles (override-redirect): taken when it
// shows and given back to the window that had it when it hides. A window manager hands the focus
// only to the windows it manages, and after an unmanaged window unmaps some managers give it to
// nobody.
#include <gtk/gtk.h>

namespace glimra::shell::gtk {

class X11FocusLoan {
public:
    X11FocusLoan() = default;
    X11FocusLoan(const X11FocusLoan&) = delete;
    X11FocusLoan& operator=(const X11FocusLoan&) = delete;

    // `window` is mapped (its map request sent). Does nothing off X11.
    void take(GtkWindow* window);
    // After `window` has been hidden: the focus back where it was, if that window still shows.
    void give_back(GtkWindow* window);

private:
    unsigned long m_before = 0;  // the X window that had the focus, 0 for none
};

}  // namespace glimra::shell::gtk
