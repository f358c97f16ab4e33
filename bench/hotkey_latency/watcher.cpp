// SPDX-License-Identifier: MIT
#include "watcher.hpp"

#include <poll.h>

#include <algorithm>
#include <thread>

namespace glimra::bench {

Watcher::Watcher(Display* display, std::vector<Point> points)
    : m_display(display),
      m_points(std::move(points)),
      m_screen_width(DisplayWidth(display, DefaultScreen(display))),
      m_screen_height(DisplayHeight(display, DefaultScreen(display))),
      // 16 x 9 cells: every 240 pixels at 4K, 120 at 1080p, so a paint that reaches part of
      // the screen leaves points on both sides of its edge.
      m_grid(DisplayString(display), m_screen_width, m_screen_height, 16, 9) {
    XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);
    XSync(display, False);
}

std::vector<Rgb> Watcher::sample() {
    std::vector<Rgb> out;
    out.reserve(m_points.size());
    for (Point p : m_points) {
        out.push_back(read_root_pixel(m_display, p).value_or(Rgb{}));
    }
    return out;
}

std::vector<std::vector<Rgb>> Watcher::sample_lines() {
    std::vector<std::vector<Rgb>> out;
    for (int y : {m_screen_height / 3, 2 * m_screen_height / 3}) {
        out.push_back(read_root_area(m_display, 0, y, m_screen_width, 1));
    }
    for (int x : {m_screen_width / 3, 2 * m_screen_width / 3}) {
        out.push_back(read_root_area(m_display, x, 0, 1, m_screen_height));
    }
    return out;
}

void Watcher::forget_maps() {
    take_events();
    m_cover_mapped.reset();
    m_cover_window = 0;
}

void Watcher::take_events() {
    while (XPending(m_display) > 0) {
        XEvent event{};
        XNextEvent(m_display, &event);
        if (event.type != MapNotify || m_cover_mapped) {
            continue;
        }
        const auto at = Clock::now();
        XWindowAttributes attributes{};
        if (XGetWindowAttributes(m_display, event.xmap.window, &attributes) &&
            attributes.width >= m_screen_width && attributes.height >= m_screen_height) {
            m_cover_mapped = at;
            m_cover_window = event.xmap.window;
        }
    }
}

bool Watcher::poll(std::chrono::milliseconds timeout, const Step& step) {
    using namespace std::chrono_literals;
    const auto deadline = Clock::now() + timeout;
    auto tick = Clock::now();
    std::optional<Clock::time_point> last;
    while (Clock::now() < deadline) {
        take_events();
        const auto values = sample();
        const auto at = Clock::now();
        if (last) m_longest_gap_ms = std::max(m_longest_gap_ms, ms_between(*last, at));
        last = at;
        if (step(values, at)) {
            return true;
        }
        tick += 1ms;
        const auto now = Clock::now();
        if (tick < now) {
            tick = now;  // a slow sample does not make the next ones come in a burst
        }
        // Sleep on the X connection so that a MapNotify is stamped when it arrives.
        const int wait_ms = int(std::chrono::ceil<std::chrono::milliseconds>(tick - now).count());
        if (XPending(m_display) == 0 && wait_ms > 0) {
            pollfd fd{ConnectionNumber(m_display), POLLIN, 0};
            ::poll(&fd, 1, wait_ms);
        }
    }
    return false;
}

bool all_near(const std::vector<Rgb>& got, const std::vector<Rgb>& want, int tolerance) {
    if (got.size() != want.size()) {
        return false;
    }
    for (std::size_t i = 0; i < got.size(); ++i) {
        if (!near(got[i], want[i], tolerance)) {
            return false;
        }
    }
    return true;
}

}  // namespace glimra::bench
