// SPDX-License-Identifier: MIT
#pragma once
// Driving a capture of each program as a user would for a copy or a save: open it, drag out an
// area, press the copy key, answer the save dialog, and check what came out against the screen.
#include <X11/Xlib.h>

#include <optional>
#include <string>
#include <vector>

#include "hotkey_latency/measure.hpp"
#include "hotkey_latency/probe_log.hpp"
#include "x11kit/root_pattern.hpp"

namespace glimra::bench {

struct Area {
    int x, y, w, h;
};

// One X session's screen and pattern, and the watcher that sees a capture open.
struct Session {
    Display* display;
    int width, height;
    const RootPattern* pattern;
    Watcher& watcher;
    Measure& measure;
};

struct Program {
    Target target;
    Calibration cal;
    ProbeLog* probe = nullptr;  // set when Glimra runs with the timing probe
};

// A first capture that learns what the program shows over the pattern, then closed.
std::optional<Program> calibrated(Session& s, const Target& target);
// Empty when the capture shows the frozen screen with `area` selected and has the keyboard.
std::string open_and_select(Session& s, Program& p, const Area& area);
// Glimra copies on Enter, Flameshot on Ctrl+C.
void press_copy(Display* display, const Target& target);
// Escape for a capture that a failed run left open, and the wait for the bare pattern.
void close_capture(Session& s, Program& p);

// Empty when the PNG has the area's size and the pattern's colour at every tile centre in it.
std::string check_png(const Session& s, const Area& area, const std::vector<unsigned char>& bytes);

// Both programs title their dialog "Save screenshot"; ms from `since` until it is mapped.
std::optional<double> wait_save_dialog(Display* display, Clock::time_point since);
// Replaces the proposed name with `path` as typed keys; empty when that went well.
std::string type_path_in_dialog(Display* display, const std::string& path);
// The names of the mapped windows, for a message.
std::string mapped_names(Display* display);

}  // namespace glimra::bench
