// SPDX-License-Identifier: MIT
#pragma once
// The pointer, injected wheel and keys, posted wheel messages and the windows under a point.
#include <windows.h>

#include <mutex>
#include <vector>

#include "platform/platform.hpp"

namespace glimra::platform::win32 {

// Carried in dwExtraInfo of every injected event, so that our own input can be told apart.
inline constexpr ULONG_PTR injected_marker = 100;

inline HWND to_hwnd(WindowHandle window) {
    return reinterpret_cast<HWND>(static_cast<std::uintptr_t>(window.id));
}
inline WindowHandle from_hwnd(HWND window) {
    return WindowHandle{reinterpret_cast<std::uintptr_t>(window)};
}

// WM_MOUSEWHEEL's words: the delta (-120 per notch down, clamped to 16 bits) in the high word of
// wParam, no key state in its low word; the screen point, each truncated to 16 bits, in lParam.
WPARAM wheel_wparam(std::int32_t notches);
LPARAM wheel_lparam(std::int32_t x, std::int32_t y);

// The absolute 0..65535 coordinate that SendInput maps back to `pixel` of a virtual desktop
// `origin`..`origin + size`.
LONG normalized_coordinate(std::int32_t pixel, std::int32_t origin, std::int32_t size);

class Win32Input final : public Input {
public:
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
    void bring_to_front(WindowHandle window) override;
    void release_held() override;

private:
    std::mutex m_mutex;
    // Keys whose press went in without its release.
    std::vector<WORD> m_held_keys;
};

}  // namespace glimra::platform::win32
