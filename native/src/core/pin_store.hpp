// SPDX-License-Identifier: MIT
#pragma once
// The images of the pins on screen (selections kept in small windows of their own) by number,
// and the zoom levels a pin's window steps through.
#include <array>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "core/bytes.hpp"

namespace glimra::core {

// "pin-" and the pin's number.
std::string pin_label(std::uint32_t number);

// Zoom levels in percent that the wheel steps through, one level a notch.
inline constexpr std::array<std::uint32_t, 18> pin_zoom_levels{
    25, 33, 50, 67, 80, 90, 100, 110, 125, 150, 175, 200, 250, 300, 400, 500, 600, 800};
inline constexpr std::size_t pin_zoom_unzoomed = 6;  // 100 %
// Zooming stops short of a window whose longer side passes this (a pin of a whole 4K monitor
// still reaches 200 %), or whose shorter side falls below the next (see step_pin_zoom).
inline constexpr std::uint32_t pin_max_side = 8192;
inline constexpr std::uint32_t pin_min_side = 16;

struct PinnedImage {
    SharedBytes png;
    std::uint32_t width = 0;  // the image's own size in pixels
    std::uint32_t height = 0;
    std::size_t zoom = pin_zoom_unzoomed;  // index into pin_zoom_levels
};

// The pinned images, by number; numbers count up from 1 and are never used twice in a run.
// Any thread.
class PinStore {
public:
    std::uint32_t add(PinnedImage pin);
    [[nodiscard]] std::optional<PinnedImage> find(std::uint32_t number) const;
    [[nodiscard]] SharedBytes png(std::uint32_t number) const;
    bool set_zoom(std::uint32_t number, std::size_t zoom);
    // False when there was no such pin; its bytes are freed outside the lock.
    bool remove(std::uint32_t number);
    [[nodiscard]] std::vector<std::uint32_t> numbers() const;

private:
    mutable std::mutex m_mutex;
    std::map<std::uint32_t, PinnedImage> m_pins;
    std::uint32_t m_next = 1;
};

}  // namespace glimra::core
