// SPDX-License-Identifier: MIT
#pragma once
// What the pin commands receive, and where a pin's window goes when the wheel zooms it.
#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/commands.hpp"
#include "core/pin_store.hpp"

namespace glimra::core {

// What pin_image receives: the selection's top-left corner in pixels of the frozen monitor
// (two unsigned 32-bit numbers, little-endian), then the PNG of the selection.
struct PinRequest {
    std::uint32_t x = 0;
    std::uint32_t y = 0;
    std::vector<std::uint8_t> png;
};
inline constexpr std::size_t pin_header_bytes = 8;
std::expected<PinRequest, std::string> decode_pin_request(std::vector<std::uint8_t> body);

// {"pin": N} of copy_pin and close_pin.
std::expected<std::uint32_t, std::string> decode_pin_number(std::string_view command,
                                                            const Body& body);

// zoom_pin: which pin, how many notches (positive zooms in), and where the pointer is, as a
// fraction of the window's width and height, so that the point under it stays put.
struct PinZoom {
    std::uint32_t pin = 0;
    std::int32_t notches = 0;
    double fx = 0.5;
    double fy = 0.5;
};
std::expected<PinZoom, std::string> decode_pin_zoom(const Body& body);

// The window's size for an image at a zoom level; never below one pixel.
std::pair<std::uint32_t, std::uint32_t> pin_window_size(std::uint32_t width, std::uint32_t height,
                                                        std::size_t zoom);
// The level `notches` away from `zoom`, within the table. Away from 100 % a step stops short
// of a window whose longer side passes pin_max_side or whose shorter side falls below
// pin_min_side; 100 % itself is always reachable.
std::size_t step_pin_zoom(std::size_t zoom, std::int32_t notches, std::uint32_t width,
                          std::uint32_t height);
// The window's new top-left corner that keeps the pointer at (fx, fy) of the window.
std::pair<std::int32_t, std::int32_t> pin_anchored_corner(double pointer_x, double pointer_y,
                                                          double fx, double fy, std::uint32_t width,
                                                          std::uint32_t height);

}  // namespace glimra::core
