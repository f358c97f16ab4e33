// SPDX-License-Identifier: MIT
#pragma once
// The pointer read from the server; pointer, wheel and keys injected through XTest.
#include <vector>

#include "platform/platform.hpp"
#include "platform/x11/x11_connection.hpp"

namespace glimra::platform::x11 {

class X11Input final : public Input {
public:
    explicit X11Input(X11Connection& connection) : m_connection(connection) {}

    std::expected<std::pair<double, double>, std::string> cursor_position() override;
    void set_cursor(std::int32_t x, std::int32_t y) override;
    void move_pointer(std::int32_t x, std::int32_t y) override;
    void wheel(std::int32_t notches) override;
    void post_wheel(WindowHandle window, std::int32_t x, std::int32_t y,
                    std::int32_t notches) override;
    void click_key(ArrowKey key) override;
    bool modifiers_held() override;
    WindowHandle window_at(std::int32_t x, std::int32_t y) override;
    WindowHandle top_level(WindowHandle window) override;
    std::optional<core::Rect> window_rect(WindowHandle window) override;
    void bring_to_front(WindowHandle window) override;
    void release_held() override;
    // _NET_ACTIVE_WINDOW, its place from XTranslateCoordinates and the frame from
    // _NET_FRAME_EXTENTS (x11_active_window.cpp).
    std::expected<core::Rect, std::string> active_window(bool with_frame) override;

private:
    X11Connection& m_connection;
    // What an injection has pressed and not yet let go, under the connection's lock.
    std::vector<unsigned> m_held_keys;
    std::vector<unsigned> m_held_buttons;
};

}  // namespace glimra::platform::x11
