// SPDX-License-Identifier: MIT
#include "platform/win32/win32_input.hpp"

#include <algorithm>
#include <array>

#include "platform/win32/win32_text.hpp"

namespace glimra::platform::win32 {

namespace {

// Simulates mouse and arrow-key input and answers questions about the cursor, modifier keys and
// windows. Pointer moves, wheel turns and keys go through SendInput and carry injected_marker,
// while post_wheel sends a message straight to one window. Wheel counts are in notches, positive
// ones scrolling down, the opposite of Windows' sign. An arrow key whose press went in without its
// release is kept in m_held_keys under m_mutex, and release_held() lets it go later.
INPUT key_input(WORD key, bool release) {
    INPUT input{};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = key;
    input.ki.wScan = static_cast<WORD>(MapVirtualKeyW(key, MAPVK_VK_TO_VSC));
    // The arrows live on the extended cluster.
    input.ki.dwFlags = KEYEVENTF_EXTENDEDKEY | (release ? KEYEVENTF_KEYUP : 0);
    input.ki.dwExtraInfo = injected_marker;
    return input;
}

}  // namespace

// The delta is a signed 16-bit value in the high word; the low word, for held keys and buttons,
// stays 0. 3 notches give -360, and 274 would give -32880, which is clamped to -32768 instead of
// wrapping to a scroll the other way.
WPARAM wheel_wparam(std::int32_t notches) {
    const std::int64_t delta =
        std::clamp<std::int64_t>(std::int64_t{-WHEEL_DELTA} * notches, -32768, 32767);
    return MAKEWPARAM(0, static_cast<WORD>(static_cast<std::int16_t>(delta)));
}

// WM_MOUSEWHEEL takes screen coordinates, which are negative left of or above the primary monitor.
// The casts keep the low 16 bits, so -5 becomes 0xFFFB and is read back as -5 by a signed
// extraction.
LPARAM wheel_lparam(std::int32_t x, std::int32_t y) {
    return MAKELPARAM(static_cast<WORD>(x), static_cast<WORD>(y));
}

// For pixel 100 of 1920 this gives 3414, which maps back to 100.02 and so to 100; rounding down
// would give 3413, which maps back to 99. Pixels outside the range are clamped to its edges, and a
// size of 0 or less gives 0.
LONG normalized_coordinate(std::int32_t pixel, std::int32_t origin, std::int32_t size) {
    if (size <= 0) {
        return 0;
    }
    // Rounded up, so that mapping back (times size / 65536, rounded down) lands on the pixel.
    const std::int64_t offset = std::clamp<std::int64_t>(std::int64_t{pixel} - origin, 0, size - 1);
    return static_cast<LONG>((offset * 65536 + size - 1) / size);
}

std::expected<std::pair<double, double>, std::string> Win32Input::cursor_position() {
    POINT point{};
    if (!GetCursorPos(&point)) {
        return std::unexpected(system_message(GetLastError()));
    }
    return std::pair{static_cast<double>(point.x), static_cast<double>(point.y)};
}

// Places the cursor directly, so unlike move_pointer it has no extra info to carry the marker.
void Win32Input::set_cursor(std::int32_t x, std::int32_t y) {
    SetCursorPos(x, y);
}

void Win32Input::move_pointer(std::int32_t x, std::int32_t y) {
    INPUT input{};
    input.type = INPUT_MOUSE;
    // The virtual screen's origin can be negative, so it is subtracted. The metrics are read on
    // each call and follow changes of the monitor layout.
    input.mi.dx = normalized_coordinate(x, GetSystemMetrics(SM_XVIRTUALSCREEN),
                                        GetSystemMetrics(SM_CXVIRTUALSCREEN));
    input.mi.dy = normalized_coordinate(y, GetSystemMetrics(SM_YVIRTUALSCREEN),
                                        GetSystemMetrics(SM_CYVIRTUALSCREEN));
    // Without VIRTUALDESK the absolute range would span the primary monitor alone, not the desktop
    // the coordinates were scaled to.
    input.mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE | MOUSEEVENTF_VIRTUALDESK;
    input.mi.dwExtraInfo = injected_marker;
    SendInput(1, &input, sizeof input);
}

// Same sign as wheel_wparam but a 32-bit field, so 300 notches pass whole as -36000. Windows
// chooses which window receives it.
void Win32Input::wheel(std::int32_t notches) {
    INPUT input{};
    input.type = INPUT_MOUSE;
    // mouseData is a DWORD carrying a signed delta.
    input.mi.mouseData = static_cast<DWORD>(static_cast<std::int32_t>(
        std::clamp<std::int64_t>(std::int64_t{-WHEEL_DELTA} * notches, INT32_MIN, INT32_MAX)));
    input.mi.dwFlags = MOUSEEVENTF_WHEEL;
    input.mi.dwExtraInfo = injected_marker;
    SendInput(1, &input, sizeof input);
}

// Reaches the given window wherever the pointer is, and returns without waiting for the message to
// be handled.
void Win32Input::post_wheel(WindowHandle window, std::int32_t x, std::int32_t y,
                            std::int32_t notches) {
    if (!window) {
        return;
    }
    PostMessageW(to_hwnd(window), WM_MOUSEWHEEL, wheel_wparam(notches), wheel_lparam(x, y));
}

void Win32Input::click_key(ArrowKey key) {
    const WORD vk = key == ArrowKey::Down ? VK_DOWN : VK_UP;
    // Press and release go in one SendInput call so that other input cannot fall between them.
    std::array inputs{key_input(vk, false), key_input(vk, true)};
    const std::lock_guard lock(m_mutex);
    const UINT sent = SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
    // Only the press went in (another thread's input interleaved or blocked it): remember it.
    if (sent == 1) {
        m_held_keys.push_back(vk);
    }
}

bool Win32Input::modifiers_held() {
    static constexpr std::array modifiers{VK_CONTROL, VK_SHIFT, VK_MENU, VK_LWIN, VK_RWIN};
    // The top bit of the result means the key is down now, which makes the signed value negative.
    // Testing for non-zero would also catch the low bit, which can be set by an earlier press.
    return std::any_of(modifiers.begin(), modifiers.end(),
                       [](int vk) { return GetAsyncKeyState(vk) < 0; });
}

WindowHandle Win32Input::window_at(std::int32_t x, std::int32_t y) {
    return from_hwnd(WindowFromPoint(POINT{x, y}));
}

WindowHandle Win32Input::top_level(WindowHandle window) {
    if (!window) {
        return {};
    }
    // GA_ROOT follows parents, not owners, so a dialog yields itself and not the window that owns
    // it.
    return from_hwnd(GetAncestor(to_hwnd(window), GA_ROOT));
}

void Win32Input::bring_to_front(WindowHandle window) {
    if (window) {
        // Windows may refuse to change the foreground window, and the result is not reported.
        SetForegroundWindow(to_hwnd(window));
    }
}

void Win32Input::release_held() {
    // Held until the list is cleared, so click_key cannot add a key that would be cleared without
    // being released.
    const std::lock_guard lock(m_mutex);
    for (const WORD vk : m_held_keys) {
        INPUT input = key_input(vk, true);
        SendInput(1, &input, sizeof input);
    }
    m_held_keys.clear();
}

}  // namespace glimra::platform::win32
