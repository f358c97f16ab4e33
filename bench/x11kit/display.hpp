// SPDX-License-Identifier: MIT
#pragma once
// The benchmarks' own X connection and the few requests they share: pixel reads, injected
// input, window lookup. Times are steady_clock (CLOCK_MONOTONIC), comparable across processes.
#include <X11/Xlib.h>

#include <chrono>
#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "testkit/x11_display.hpp"

namespace glimra::bench {

using Clock = std::chrono::steady_clock;

inline double ms_between(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double, std::milli>(to - from).count();
}

using testkit::DisplayPtr;

// Opens $DISPLAY and checks that XTest is there.
std::expected<DisplayPtr, std::string> open_display();

using testkit::Rgb;
std::string to_string(Rgb c);
// Every channel within `tolerance`.
bool near(Rgb a, Rgb b, int tolerance);

struct Point {
    int x = 0, y = 0;
};

// One root pixel as the screen shows it now (a 1x1 GetImage of the root).
std::optional<Rgb> read_root_pixel(Display* display, Point at);

// A rectangle of root pixels, row by row (one GetImage); empty when it cannot be read.
std::vector<Rgb> read_root_area(Display* display, int x, int y, int width, int height);

// Injected input through XTest; each call flushes so the server has it on return.
void key_event(Display* display, unsigned long keysym, bool press);
void key_tap(Display* display, unsigned long keysym);
void key_chord(Display* display, unsigned long modifier, unsigned long keysym);
void move_pointer(Display* display, Point to);
void button_event(Display* display, unsigned int button, bool press);

// Top-level windows and their descendants, depth first.
struct WindowInfo {
    Window id = 0;
    std::string name;       // WM_NAME, may be empty
    std::string res_class;  // WM_CLASS class part, may be empty
    Point root_origin;
    int width = 0, height = 0;
    bool mapped = false;
};
std::vector<WindowInfo> list_windows(Display* display);

// The focused window's id and the first name found on it or its ancestors.
std::string describe_focus(Display* display);
// Whether the focused window or one of its ancestors is named `name`.
bool focus_is_in(Display* display, const std::string& name);
// `top` itself or its first descendant with a name (a client inside a frame); 0 if none.
Window named_window_in(Display* display, Window top);

}  // namespace glimra::bench
