// SPDX-License-Identifier: MIT
#pragma once
// What the X11 tests share: a client connection of the test's own, a full-screen window
// showing a known pattern (both from the testkit the benchmarks use too), and temporary XRandR
// monitor layouts.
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
#include "testkit/x11_display.hpp"

namespace glimra::platform::x11::testing {

using testkit::DisplayPtr;
using testkit::Rgb;

inline DisplayPtr open_test_display() {
    DisplayPtr display(XOpenDisplay(nullptr));
    if (!display) std::abort();
    return display;
}

// Distinct channels, so a swap of red and blue or an off-by-one row or column shows.
inline Rgb pattern(int x, int y) {
    return {static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(y * 3 + 7),
            static_cast<std::uint8_t>((x >> 8) * 37 + (y >> 8) * 71 + x / 3)};
}

// The pattern over the whole screen, repainted by the server by itself whenever needed.
class PatternWindow : public testkit::PatternWindow {
public:
    explicit PatternWindow(Display* display) : testkit::PatternWindow(display, pattern) {}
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
