// Stands in for another program that owns a key: grabs it on the root window until killed.
// With --probe it only tells whether some client holds a grab on the key already
// (exit 0: held, 1: free), which is how tests know a program's shortcuts are in place.
#include <X11/XKBlib.h>
#include <X11/Xlib.h>

#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace {

bool g_refused = false;  // set by the X error handler, which has no user data

int on_error(Display*, XErrorEvent* e) {
    if (e->error_code == BadAccess) g_refused = true;
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const bool probe = argc == 3 && std::strcmp(argv[1], "--probe") == 0;
    if (argc != 2 && !probe) return 2;
    Display* dpy = XOpenDisplay(nullptr);
    if (!dpy) return 3;
    XSetErrorHandler(on_error);
    const KeySym sym = XStringToKeysym(argv[argc - 1]);
    int min = 0, max = 0;
    XDisplayKeycodes(dpy, &min, &max);
    for (int code = min; code <= max; ++code) {
        if (XkbKeycodeToKeysym(dpy, static_cast<KeyCode>(code), 0, 0) == sym) {
            XGrabKey(dpy, code, AnyModifier, DefaultRootWindow(dpy), True, GrabModeAsync,
                     GrabModeAsync);
        }
    }
    XSync(dpy, False);
    if (probe) {
        XCloseDisplay(dpy);
        return g_refused ? 0 : 1;
    }
    std::puts("grabbed");
    std::fflush(stdout);
    for (;;) pause();
}
