// A stand-in for another program that owns a key: grabs it on the root window until killed.
#include <X11/XKBlib.h>
#include <X11/Xlib.h>

#include <cstdio>
#include <unistd.h>

int main(int argc, char** argv) {
    if (argc != 2) return 2;
    Display* dpy = XOpenDisplay(nullptr);
    if (!dpy) return 1;
    const KeySym sym = XStringToKeysym(argv[1]);
    int min = 0, max = 0;
    XDisplayKeycodes(dpy, &min, &max);
    for (int code = min; code <= max; ++code) {
        for (int level = 0; level < 4; ++level) {
            if (XkbKeycodeToKeysym(dpy, static_cast<KeyCode>(code), 0, level) == sym) {
                XGrabKey(dpy, code, AnyModifier, DefaultRootWindow(dpy), True, GrabModeAsync,
                         GrabModeAsync);
            }
        }
    }
    XSync(dpy, False);
    std::puts("grabbed");
    std::fflush(stdout);
    for (;;) pause();
}
