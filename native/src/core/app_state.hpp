// SPDX-License-Identifier: MIT
#pragma once
// The one shared state of the program: its fields each behind their own lock or atomic.
// Readers copy out under the lock; no routine ever holds two of these locks at once.
#include <atomic>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/bytes.hpp"
#include "core/frame.hpp"
#include "core/image.hpp"
#include "core/pin_store.hpp"

namespace glimra::core {

// The last captured monitor with its geometry and scale. Its pixels are those of the frozen
// image bytes, not a copy, so a copy of the record out of its lock is cheap.
struct FrozenCapture {
    BgrxFrame image;
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    float scale = 1.0f;
};

// A value behind its own mutex, only ever copied in or out whole.
template <typename T>
class Guarded {
public:
    [[nodiscard]] T get() const {
        std::lock_guard lock(m_mutex);
        return m_value;
    }
    // Runs `f` on the value under the lock: for a small part of a large value.
    template <typename F>
    auto read(F&& f) const {
        std::lock_guard lock(m_mutex);
        return f(std::as_const(m_value));
    }
    void set(T value) {
        {
            std::lock_guard lock(m_mutex);
            std::swap(m_value, value);
        }
        // The old value, now in `value`, is freed here, outside the lock.
    }

private:
    mutable std::mutex m_mutex;
    T m_value{};
};

struct AppState {
    // Both buffers are immutable once stored: a copy out is a copy of the pointer.
    Guarded<SharedBytes> frozen_image_bytes;  // BMP file of the frozen monitor
    Guarded<SharedBytes> scroll_result;       // PNG file of the last stitch
    Guarded<std::string> hud_text;
    Guarded<std::string> scroll_note;
    Guarded<std::optional<FrozenCapture>> frozen_capture;
    std::atomic<bool> stop_request{false};
    std::atomic<bool> scroll_running{false};
    // Where Escape cannot be bound (Wayland), a capture request (the capture key, a second
    // `glimra --capture`, the tray) stops a running scrolling capture instead; it then also
    // sets stop_by_request, so the log says which.
    std::atomic<bool> capture_key_stops{false};
    std::atomic<bool> stop_by_request{false};
    PinStore pins;  // PNG files of the pins on screen
};

}  // namespace glimra::core
