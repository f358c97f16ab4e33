// SPDX-License-Identifier: MIT
#pragma once
// KWin's fake input (org_kde_kwin_fake_input) on a connection of its own: the pointer moved to
// a point of the layout, buttons, the wheel and keys, as device input. KWin grants it only to a
// program whose desktop file lists the interface in X-KDE-Wayland-Interfaces; it drops the
// requests of any other without a word.
#include <cstdint>
#include <expected>
#include <memory>
#include <mutex>
#include <string>

struct wl_display;
struct wl_registry;
struct org_kde_kwin_fake_input;

namespace glimra::platform::wayland {

class KWinFakeInput {
public:
    // Connects to $WAYLAND_DISPLAY; an error when the compositor has no fake input of
    // version 4 (absolute moves and keys). `application` and `reason` are what KWin may show.
    static std::expected<std::unique_ptr<KWinFakeInput>, std::string> open(
        const std::string& application, const std::string& reason);
    ~KWinFakeInput();
    KWinFakeInput(const KWinFakeInput&) = delete;
    KWinFakeInput& operator=(const KWinFakeInput&) = delete;

    // Every call is sent and flushed before it returns; callable from any thread.
    void move_to(double x, double y);  // logical pixels of the layout
    void button(std::uint32_t linux_button, bool pressed);
    // Wheel notches at the pointer; positive scrolls down.
    void wheel(std::int32_t notches);
    void key(std::uint32_t linux_key, bool pressed);
    // Waits until the compositor has handled everything sent so far.
    void sync();

private:
    KWinFakeInput() = default;

    std::mutex m_lock;
    wl_display* m_display = nullptr;
    wl_registry* m_registry = nullptr;
    org_kde_kwin_fake_input* m_input = nullptr;
};

}  // namespace glimra::platform::wayland
