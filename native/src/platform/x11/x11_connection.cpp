// SPDX-License-Identifier: MIT
#include "platform/x11/x11_connection.hpp"

#include <X11/extensions/XShm.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xrandr.h>

#include <algorithm>
#include <utility>
#include <vector>

// Last, for XESetWireToError; its min/max macros would break the standard headers above.
#include <X11/Xlibint.h>
#undef min
#undef max

namespace glimra::platform::x11 {

namespace {

// XSetErrorHandler is process-wide and GDK swaps it in and out, so errors are caught per
// display instead: Xlib asks the display's wire-to-error hook first and drops the error when
// the hook answers False. The hook only gets the Display, hence this small registry.
std::mutex g_registry_mutex;
std::vector<std::pair<Display*, X11Connection*>>& registry() {
    static std::vector<std::pair<Display*, X11Connection*>> connections;
    return connections;
}

X11Connection* registered(Display* display) {
    std::scoped_lock guard(g_registry_mutex);
    for (auto& [d, c] : registry()) {
        if (d == display) return c;
    }
    return nullptr;
}

}  // namespace

struct ErrorHook {
    // Runs inside Xlib with the display locked, on the thread that holds lock(): record only.
    static Bool on_error(Display* display, XErrorEvent* event, xError*) {
        if (X11Connection* self = registered(display); self && !self->m_error) {
            self->m_error = XErrorRecord{event->error_code, event->request_code, event->minor_code};
        }
        return False;
    }
};

std::expected<std::unique_ptr<X11Connection>, std::string> X11Connection::open(const char* name) {
    Display* display = XOpenDisplay(name);
    if (!display) {
        return std::unexpected("cannot open the X display " +
                               std::string(name ? name : XDisplayName(nullptr)));
    }
    return std::unique_ptr<X11Connection>(new X11Connection(display));
}

X11Connection::X11Connection(Display* display)
    : m_display(display), m_root(DefaultRootWindow(display)) {
    // Extensions are set up first: one that installs its own hook later would otherwise send
    // its errors past this connection's trap.
    int event_base = 0, error_base = 0, major = 0, minor = 0;
    Bool pixmaps = False;
    XRRQueryExtension(m_display, &event_base, &error_base);
    XShmQueryVersion(m_display, &major, &minor, &pixmaps);
    XTestQueryExtension(m_display, &event_base, &error_base, &major, &minor);
    {
        std::scoped_lock guard(g_registry_mutex);
        registry().emplace_back(m_display, this);
    }
    for (int code = 1; code < 256; ++code) {
        XESetWireToError(m_display, code, &ErrorHook::on_error);
    }
}

X11Connection::~X11Connection() {
    {
        std::scoped_lock guard(g_registry_mutex);
        std::erase_if(registry(), [this](const auto& entry) { return entry.second == this; });
    }
    XCloseDisplay(m_display);
}

std::optional<XErrorRecord> X11Connection::take_error() {
    return std::exchange(m_error, {});
}

std::optional<XErrorRecord> X11Connection::synced_error() {
    XSync(m_display, False);
    return take_error();
}

std::string X11Connection::error_text(const XErrorRecord& error) {
    char text[256] = {};
    XGetErrorText(m_display, error.code, text, sizeof text);
    return std::string(text) + " in request " + std::to_string(error.request);
}

}  // namespace glimra::platform::x11
