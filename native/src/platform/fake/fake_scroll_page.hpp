// SPDX-License-Identifier: MIT
#pragma once
// A scripted scrolling page on the fake desktop: a tall image seen through a viewport, moved by
// the input it is set to obey, or by a "user" who scrolls on the virtual clock.
#include <chrono>
#include <cstdint>
#include <mutex>
#include <optional>

#include "core/image.hpp"
#include "core/region.hpp"
#include "platform/platform.hpp"

namespace glimra::platform::fake {

struct InputEvent;
class VirtualClock;

struct ScrollPageConfig {
    core::RgbaImage content;  // the whole page, as wide as `view`
    core::Rect view;          // where the viewport shows on the desktop
    WindowHandle window{};    // the page's window: posted wheels count only when sent to it
    bool obeys_wheel = false;
    bool obeys_posted_wheel = false;
    bool obeys_keys = false;
    std::int32_t rows_per_notch = 30;
    std::int32_t rows_per_key = 12;
    // The user scrolls `user_rows` every `user_period` of virtual time, from `user_from` on.
    std::chrono::milliseconds user_from{0};
    std::chrono::milliseconds user_period{0};
    std::int32_t user_rows = 0;
    // Every scroll repaints the page differently, so no two frames ever line up.
    bool garbles = false;
};

class FakeScrollPage {
public:
    FakeScrollPage(ScrollPageConfig config, VirtualClock& clock)
        : m_config(std::move(config)), m_clock(clock) {}

    void on_input(const InputEvent& event, std::optional<std::pair<double, double>> pointer);
    // Paints the viewport into `desktop`, whose top-left is at (origin_x, origin_y).
    void paint(core::RgbaImage& desktop, std::int32_t origin_x, std::int32_t origin_y);
    // First content row in the viewport now.
    std::int32_t offset();
    [[nodiscard]] std::int32_t max_offset() const;

private:
    void scroll_by(std::int64_t rows);
    std::int32_t offset_locked();

    ScrollPageConfig m_config;
    VirtualClock& m_clock;
    std::mutex m_mutex;
    std::int64_t m_scrolled = 0;  // by input, clamped
    std::uint32_t m_generation = 0;
};

}  // namespace glimra::platform::fake
