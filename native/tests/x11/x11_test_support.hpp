#pragma once
// What the X11 tests share: a client connection of the test's own, a full-screen window
// showing a known pattern, and temporary XRandR monitor layouts.
// gtest first: Xlib's None and Bool macros break its headers.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xrandr.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "core/image.hpp"

namespace glimra::platform::x11::testing {

struct DisplayClose {
    void operator()(Display* display) const { XCloseDisplay(display); }
};
using DisplayPtr = std::unique_ptr<Display, DisplayClose>;

inline DisplayPtr open_test_display() {
    DisplayPtr display(XOpenDisplay(nullptr));
    if (!display) std::abort();
    return display;
}

struct Rgb {
    std::uint8_t r, g, b;
    bool operator==(const Rgb&) const = default;
};

// Distinct channels, so a swap of red and blue or an off-by-one row or column shows.
inline Rgb pattern(int x, int y) {
    return {static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(y * 3 + 7),
            static_cast<std::uint8_t>((x >> 8) * 37 + (y >> 8) * 71 + x / 3)};
}

// An override-redirect window over the whole root with the pattern as its background, so
// the server repaints it by itself whenever needed.
class PatternWindow {
public:
    explicit PatternWindow(Display* display) : m_display(display) {
        const int screen = DefaultScreen(display);
        const int width = DisplayWidth(display, screen), height = DisplayHeight(display, screen);
        const unsigned depth = static_cast<unsigned>(DefaultDepth(display, screen));
        m_pixmap = XCreatePixmap(display, DefaultRootWindow(display), width, height, depth);
        XImage* image = XCreateImage(display, DefaultVisual(display, screen), depth, ZPixmap, 0,
                                     nullptr, width, height, 32, 0);
        image->data = static_cast<char*>(std::malloc(std::size_t(image->bytes_per_line) * height));
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                const Rgb c = pattern(x, y);
                XPutPixel(image, x, y, (unsigned long)c.r << 16 | c.g << 8 | c.b);
            }
        }
        GC gc = XCreateGC(display, m_pixmap, 0, nullptr);
        XPutImage(display, m_pixmap, gc, image, 0, 0, 0, 0, width, height);
        XFreeGC(display, gc);
        XDestroyImage(image);

        XSetWindowAttributes attributes{};
        attributes.override_redirect = True;
        attributes.background_pixmap = m_pixmap;
        attributes.event_mask = StructureNotifyMask;
        m_window = XCreateWindow(display, DefaultRootWindow(display), 0, 0, width, height, 0,
                                 static_cast<int>(depth), InputOutput, CopyFromParent,
                                 CWOverrideRedirect | CWBackPixmap | CWEventMask, &attributes);
        XMapRaised(display, m_window);
        XEvent event;
        do XWindowEvent(display, m_window, StructureNotifyMask, &event);
        while (event.type != MapNotify);
        XSync(display, False);
    }
    ~PatternWindow() {
        XDestroyWindow(m_display, m_window);
        XFreePixmap(m_display, m_pixmap);
        XSync(m_display, False);
    }
    PatternWindow(const PatternWindow&) = delete;
    PatternWindow& operator=(const PatternWindow&) = delete;

private:
    Display* m_display;
    Pixmap m_pixmap = 0;
    Window m_window = 0;
};

// Empty when `image` shows the pattern of the desktop from (x0, y0) with alpha 255, else
// where it first differs.
inline std::string pattern_mismatch(const core::RgbaImage& image, int x0, int y0) {
    if (!image.valid()) return "image has " + std::to_string(image.pixels.size()) + " bytes";
    for (std::uint32_t y = 0; y < image.height; ++y) {
        for (std::uint32_t x = 0; x < image.width; ++x) {
            const std::uint8_t* p = &image.pixels[(std::size_t{y} * image.width + x) * 4];
            const Rgb want = pattern(x0 + static_cast<int>(x), y0 + static_cast<int>(y));
            if (Rgb{p[0], p[1], p[2]} != want || p[3] != 255) {
                return "pixel (" + std::to_string(x) + ", " + std::to_string(y) + ") is " +
                       std::to_string(p[0]) + "," + std::to_string(p[1]) + "," +
                       std::to_string(p[2]) + "," + std::to_string(p[3]) + ", want " +
                       std::to_string(want.r) + "," + std::to_string(want.g) + "," +
                       std::to_string(want.b) + ",255";
            }
        }
    }
    return {};
}

// Changes the RIGHT monitor for the life of the object, then puts the session's own one
// (1280x1440+1280+0, no output) back. LEFT stays as it is: it holds the screen's only output,
// and without it XRandR would add an automatic monitor for that output.
class RightMonitorLayout {
public:
    explicit RightMonitorLayout(Display* display) : m_display(display) {}
    ~RightMonitorLayout() { set(1280, 0, 1280, 1440); }
    RightMonitorLayout(const RightMonitorLayout&) = delete;
    RightMonitorLayout& operator=(const RightMonitorLayout&) = delete;

    // The server refuses to redefine a monitor in place; it has to go first.
    void set(int x, int y, int width, int height) {
        if (m_present) remove();
        XRRMonitorInfo* monitor = XRRAllocateMonitor(m_display, 0);
        monitor->name = XInternAtom(m_display, "RIGHT", False);
        monitor->x = x;
        monitor->y = y;
        monitor->width = width;
        monitor->height = height;
        monitor->mwidth = width / 4;
        monitor->mheight = height / 4;
        XRRSetMonitor(m_display, DefaultRootWindow(m_display), monitor);
        XRRFreeMonitors(monitor);
        XSync(m_display, False);
        m_present = true;
    }
    void remove() {
        XRRDeleteMonitor(m_display, DefaultRootWindow(m_display),
                         XInternAtom(m_display, "RIGHT", False));
        XSync(m_display, False);
        m_present = false;
    }

private:
    Display* m_display;
    bool m_present = true;
};

inline std::uint64_t monitor_id(Display* display, const char* name) {
    return XInternAtom(display, name, False);
}

}  // namespace glimra::platform::x11::testing
