// SPDX-License-Identifier: MIT
// A stand-in for other programs in end-to-end tests.
//   glimra_grab_key KEY        owns KEY: grabs it on the root window until killed
//   glimra_grab_key --held KEY exits 0 when another client holds a grab of KEY, else 1:
//                              a test waits for Glimra's shortcuts without pressing them
#include <X11/XKBlib.h>
#include <X11/Xlib.h>

#include <unistd.h>
#include <cstdio>
#include <cstring>

namespace {

int grab(Display* dpy, const char* key) {
    const KeySym sym = XStringToKeysym(key);
    int min = 0, max = 0;
    XDisplayKeycodes(dpy, &min, &max);
    for (int code = min; code <= max; ++code) {
        if (XkbKeycodeToKeysym(dpy, static_cast<KeyCode>(code), 0, 0) == sym) {
            XGrabKey(dpy, code, AnyModifier, DefaultRootWindow(dpy), True, GrabModeAsync,
                     GrabModeAsync);
        }
    }
    XSync(dpy, False);
    std::puts("grabbed");
    std::fflush(stdout);
    for (;;) pause();
}

int bad_access = 0;

int note_error(Display*, XErrorEvent* e) {
    if (e->error_code == BadAccess) bad_access = 1;
    return 0;
}

int held(Display* dpy, const char* key) {
    const KeySym sym = XStringToKeysym(key);
    int min = 0, max = 0;
    XDisplayKeycodes(dpy, &min, &max);
    XSetErrorHandler(&note_error);
    for (int code = min; code <= max; ++code) {
        if (XkbKeycodeToKeysym(dpy, static_cast<KeyCode>(code), 0, 0) == sym) {
            XGrabKey(dpy, code, AnyModifier, DefaultRootWindow(dpy), True, GrabModeAsync,
                     GrabModeAsync);
            XSync(dpy, False);
            XUngrabKey(dpy, code, AnyModifier, DefaultRootWindow(dpy));
        }
    }
    XSync(dpy, False);
    return bad_access ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2 && argc != 3) return 2;
    Display* dpy = XOpenDisplay(nullptr);
    if (!dpy) return 3;
    if (argc == 3 && std::strcmp(argv[1], "--held") == 0) return held(dpy, argv[2]);
    return grab(dpy, argv[1]);
}
