// SPDX-License-Identifier: MIT
#pragma once
// Checks for an area grabbed out of a monitor, shared by every screen backend.
#include <cstdint>
#include <expected>
#include <optional>

#include "core/capture_error.hpp"

namespace glimra::core {

// An area relative to a monitor's top-left corner; it counts as given only when all four are set.
struct Area {
    std::optional<std::uint32_t> x, y, width, height;
};

struct Rect {
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    bool operator==(const Rect&) const = default;
};

// The desktop rectangle to grab for `area` on a monitor at `monitor`, or the invalid-region error.
std::expected<Rect, CaptureError> region_to_grab(const Rect& monitor, const Area& area);

// The byte count of a width x height RGBA grab, refused when it does not fit a signed 32-bit
// number.
std::expected<std::size_t, CaptureError> grab_byte_count(std::uint32_t width, std::uint32_t height);

}  // namespace glimra::core
