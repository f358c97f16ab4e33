// SPDX-License-Identifier: MIT
#pragma once
// Watches the screen from outside: a few root pixels read every millisecond (with, for the
// benchmark's runs, a grid over the whole screen and lines across it), and the MapNotify of any
// top-level window that covers the whole screen.
#include <X11/Xlib.h>

#include <chrono>
#include <functional>
#include <optional>
#include <vector>

#include "hotkey_latency/screen_grid.hpp"
#include "x11kit/display.hpp"

namespace glimra::bench {

class Watcher {
public:
    Watcher(Display* display, std::vector<Point> points);

    [[nodiscard]] Display* display() const { return m_display; }
    [[nodiscard]] const std::vector<Point>& points() const { return m_points; }
    // All points now; a point that cannot be read comes back black.
    std::vector<Rgb> sample();
    // Every pixel of two rows across the whole width and two columns down the whole height
    // (at a third and two thirds), one read each, so a paint that shows part of the screen old
    // and part new is seen wherever the seam lies. Each line is one moment of the screen; the
    // four are not the same moment.
    std::vector<std::vector<Rgb>> sample_lines();
    // A grid of points over the whole screen, read as one moment (ScreenGrid); empty when the
    // watcher's second connection could not be made or a read failed.
    std::vector<Rgb> sample_grid() { return m_grid.sample(); }
    [[nodiscard]] const std::vector<Point>& grid_points() const { return m_grid.points(); }
    // The longest time between two samples of `poll` since the last `forget_gaps`, ms.
    [[nodiscard]] double longest_gap_ms() const { return m_longest_gap_ms; }
    void forget_gaps() { m_longest_gap_ms = 0; }

    // Calls `step` with a fresh sample about once a millisecond until it answers true
    // (returns true) or `timeout` passes (returns false). X events are taken before each sample.
    using Step = std::function<bool(const std::vector<Rgb>&, Clock::time_point)>;
    bool poll(std::chrono::milliseconds timeout, const Step& step);

    // The first MapNotify of a screen-covering window since the last `forget_maps`.
    [[nodiscard]] std::optional<Clock::time_point> cover_mapped() const { return m_cover_mapped; }
    [[nodiscard]] Window cover_window() const { return m_cover_window; }
    void forget_maps();

private:
    void take_events();

    Display* m_display;
    std::vector<Point> m_points;
    int m_screen_width;
    int m_screen_height;
    ScreenGrid m_grid;
    double m_longest_gap_ms = 0;
    std::optional<Clock::time_point> m_cover_mapped;
    Window m_cover_window = 0;
};

// True when every sample is within `tolerance` of its expected colour.
bool all_near(const std::vector<Rgb>& got, const std::vector<Rgb>& want, int tolerance);

}  // namespace glimra::bench
