// SPDX-License-Identifier: MIT
// A clipboard manager for end-to-end tests that takes as long as the test says: it owns
// CLIPBOARD_MANAGER, prints "ready", and on a request to store the clipboard prints "store" and
// answers only once a line arrives on its standard input (as xfce4-clipman holds each store).
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <cstdio>
#include <iostream>
#include <string>

int main() {
    Display* dpy = XOpenDisplay(nullptr);
    if (dpy == nullptr) return 3;
    const Window w = XCreateSimpleWindow(dpy, DefaultRootWindow(dpy), 0, 0, 1, 1, 0, 0, 0);
    const Atom manager = XInternAtom(dpy, "CLIPBOARD_MANAGER", False);
    const Atom save_targets = XInternAtom(dpy, "SAVE_TARGETS", False);
    XSetSelectionOwner(dpy, manager, w, CurrentTime);
    if (XGetSelectionOwner(dpy, manager) != w) return 4;
    std::puts("ready");
    std::fflush(stdout);
    for (;;) {
        XEvent e;
        XNextEvent(dpy, &e);
        if (e.type != SelectionRequest || e.xselectionrequest.target != save_targets) continue;
        std::puts("store");
        std::fflush(stdout);
        std::string line;
        std::getline(std::cin, line);
        const XSelectionRequestEvent& request = e.xselectionrequest;
        XEvent reply{};
        reply.xselection.type = SelectionNotify;
        reply.xselection.display = dpy;
        reply.xselection.requestor = request.requestor;
        reply.xselection.selection = request.selection;
        reply.xselection.target = request.target;
        reply.xselection.property = request.property;
        reply.xselection.time = request.time;
        XSendEvent(dpy, request.requestor, False, NoEventMask, &reply);
        XFlush(dpy);
        std::puts("stored");
        std::fflush(stdout);
    }
}
