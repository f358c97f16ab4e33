// SPDX-License-Identifier: MIT
#pragma once
// The programs under test and how each is asked for a capture: Glimra by its Print hotkey,
// Flameshot by a left click on its tray icon (its resident daemon) or by `flameshot gui`.
#include <X11/Xlib.h>

#include <sys/types.h>
#include <optional>
#include <string>
#include <vector>

#include "x11kit/display.hpp"

namespace glimra::bench {

enum class TargetKind { GlimraHotkey, FlameshotTray, FlameshotGui };

struct Target {
    TargetKind kind;
    std::string name;
};

std::optional<Target> target_named(const std::string& name);

class Trigger {
public:
    Trigger(Display* display, Point rest) : m_display(display), m_rest(rest) {}
    ~Trigger();
    Trigger(const Trigger&) = delete;
    Trigger& operator=(const Trigger&) = delete;

    // Waits until the program can take the request; the error says what is missing.
    std::optional<std::string> wait_ready(const Target& target);
    // Polls about every millisecond for the program's tray icon until `deadline`: the moment
    // it is mapped in the tray, or nothing.
    std::optional<Clock::time_point> icon_mapped(const Target& target, Clock::time_point deadline);
    // Prepares (pointer placement), then fires the request; returns the moment it went out.
    std::optional<Clock::time_point> fire(const Target& target);
    // Puts the pointer back where it waits between runs and reaps finished helpers.
    void settle();

private:
    std::optional<Point> tray_icon_centre(const std::string& res_class);

    Display* m_display;
    Point m_rest;
    std::vector<pid_t> m_children;
};

}  // namespace glimra::bench
