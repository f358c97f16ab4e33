// SPDX-License-Identifier: MIT
#pragma once
// What the watcher benchmarks share: the screen they work on and the programs named on their
// command line.
#include <X11/Xlib.h>

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "hotkey_latency/measure.hpp"
#include "x11kit/root_pattern.hpp"

namespace glimra::bench {

// The root pattern in two variants, taken in turn round by round so that each program's
// previous capture is of the other one and a stale frozen image fails a run; the watcher on its
// sample points, the trigger and the measure.
struct Stage {
    explicit Stage(Display* display);
    Stage(const Stage&) = delete;
    Stage& operator=(const Stage&) = delete;

    // The sample points' colours in the variant on screen.
    [[nodiscard]] std::vector<Rgb> raw() const;

    Display* display;
    int width, height;
    std::string size;  // "WxH"
    Point rest;        // where the pointer waits
    RootPattern pattern;
    Watcher watcher;
    Trigger trigger;
    Measure measure;
};

// "--name value" pairs, each value handed to its name's handler; false on a name not listed.
using FlagHandlers = std::vector<std::pair<std::string_view, std::function<void(const char*)>>>;
[[nodiscard]] bool parse_flags(int argc, char** argv, const FlagHandlers& handlers);

// "glimra,flameshot-tray": the targets in that order; nothing when a name is unknown.
std::optional<std::vector<Target>> targets_named(const std::string& names);

}  // namespace glimra::bench
