// SPDX-License-Identifier: MIT
#pragma once
// Pointer and keyboard on a Wayland desktop. The pointer's place is found by a probe. Clients
// may not move the pointer or send input without protocols the compositor grants to tools of
// its own, so the scrolling capture drives sway through its IPC and KWin through its fake
// input, and no other compositor.
#include <memory>
#include <optional>
#include <thread>

#include "core/sway_tree.hpp"
#include "platform/platform.hpp"
#include "platform/wayland/kwin_fake_input.hpp"
#include "platform/wayland/sway_ipc.hpp"

namespace glimra::platform::wayland {

class WaylandInput final : public Input {
public:
    // What moves the pointer and turns the wheel: sway's IPC or KWin's fake input; neither
    // on other compositors.
    struct Driver {
        std::optional<SwayIpc> sway;
        std::unique_ptr<KWinFakeInput> fake_input;
    };

    // Construct on the GTK main thread.
    explicit WaylandInput(Driver driver)
        : m_main_thread(std::this_thread::get_id()),
          m_sway(std::move(driver.sway)),
          m_fake_input(std::move(driver.fake_input)) {}

    // Main thread only; elsewhere, and while a probe runs, an error.
    std::expected<std::pair<double, double>, std::string> cursor_position() override;
    void set_cursor(std::int32_t x, std::int32_t y) override;
    void move_pointer(std::int32_t x, std::int32_t y) override;
    void wheel(std::int32_t notches) override;
    // Nothing reaches one window past the compositor, and it takes no keys from IPC.
    void post_wheel(WindowHandle, std::int32_t, std::int32_t, std::int32_t) override {}
    void click_key(ArrowKey) override {}
    bool modifiers_held() override { return false; }
    // sway's container id of the window at the point; it is its own top level. KWin tells
    // nobody: none, and the wheel goes to whatever is under the pointer.
    WindowHandle window_at(std::int32_t x, std::int32_t y) override;
    WindowHandle top_level(WindowHandle window) override { return window; }
    void bring_to_front(WindowHandle window) override;
    // Nothing is held: every wheel notch is sent whole, and the cursor is never hidden.
    void release_held() override {}
    // sway draws its cursor into every screen copy, and a hidden one loses the pointer focus
    // that the wheel goes to: the pointer rests beside the area, on the same window.
    std::pair<std::int32_t, std::int32_t> scroll_point(const core::Rect& area) override;
    std::optional<std::string> cannot_scroll() override;

private:
    std::optional<core::SwayWindow> window_in_tree(std::int32_t x, std::int32_t y);

    std::thread::id m_main_thread;
    bool m_probing = false;
    std::optional<SwayIpc> m_sway;
    std::unique_ptr<KWinFakeInput> m_fake_input;
};

}  // namespace glimra::platform::wayland
