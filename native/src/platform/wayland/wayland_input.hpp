#pragma once
// Pointer and keyboard on a Wayland desktop: the pointer's place is found by a probe; nothing
// is injected, since clients may not move the pointer or send input without protocols the
// compositor grants to tools of its own.
#include <thread>

#include "platform/platform.hpp"

namespace glimra::platform::wayland {

class WaylandInput final : public Input {
public:
    // Construct on the GTK main thread.
    WaylandInput() : m_main_thread(std::this_thread::get_id()) {}

    // Main thread only; elsewhere, and while a probe runs, an error.
    std::expected<std::pair<double, double>, std::string> cursor_position() override;
    void set_cursor(std::int32_t, std::int32_t) override {}
    void move_pointer(std::int32_t, std::int32_t) override {}
    void wheel(std::int32_t) override {}
    void post_wheel(WindowHandle, std::int32_t, std::int32_t, std::int32_t) override {}
    void click_key(ArrowKey) override {}
    bool modifiers_held() override { return false; }
    WindowHandle window_at(std::int32_t, std::int32_t) override { return {}; }
    WindowHandle top_level(WindowHandle) override { return {}; }
    void bring_to_front(WindowHandle) override {}
    void release_held() override {}
    std::optional<std::string> cannot_scroll() override;

private:
    std::thread::id m_main_thread;
    bool m_probing = false;
};

}  // namespace glimra::platform::wayland
