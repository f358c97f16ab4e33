// SPDX-License-Identifier: MIT
#include "core/region.hpp"

#include <limits>
#include <string>

namespace glimra::core {

namespace {

// a + b <= limit, with a sum beyond 32 bits failing the check.
bool fits(std::uint32_t a, std::uint32_t b, std::uint32_t limit) {
    // One operand is widened before adding, since a 32-bit sum would wrap: 4294967295 + 2 would
    // come out as 1 and pass.
    const std::uint64_t sum = std::uint64_t{a} + b;
    return sum <= std::numeric_limits<std::uint32_t>::max() && sum <= limit;
}

}  // namespace

std::expected<Rect, CaptureError> region_to_grab(const Rect& monitor, const Area& area) {
    // One unset field is enough to select the whole monitor; the fields that are set are then
    // ignored unchecked.
    if (!area.x || !area.y || !area.width || !area.height) {
        return monitor;
    }
    const std::uint32_t x = *area.x, y = *area.y, w = *area.width, h = *area.height;
    // Touching the far edge is allowed: on a width of 1920, x = 1620 with w = 300 passes and x =
    // 1621 fails.
    const bool ok = fits(y, h, monitor.height) && fits(x, w, monitor.width) && w <= monitor.width &&
                    h <= monitor.height;
    if (!ok) {
        return std::unexpected(CaptureError::invalid_region(
            "Region (" + std::to_string(x) + ", " + std::to_string(y) + ", " + std::to_string(w) +
            ", " + std::to_string(h) + ") is outside monitor size (" +
            std::to_string(monitor.width) + ", " + std::to_string(monitor.height) + ")"));
    }
    // x and y fit the monitor's extent, so the offsets below stay in the desktop's 64-bit range.
    const std::int64_t gx = std::int64_t{monitor.x} + x;
    const std::int64_t gy = std::int64_t{monitor.y} + y;
    // Only the upper end needs a check: x and y are unsigned, so the sum cannot drop below the
    // monitor's own origin.
    if (gx > std::numeric_limits<std::int32_t>::max() ||
        gy > std::numeric_limits<std::int32_t>::max()) {
        return std::unexpected(CaptureError::message("capture area lies beyond the desktop"));
    }
    return Rect{static_cast<std::int32_t>(gx), static_cast<std::int32_t>(gy), w, h};
}

std::expected<std::size_t, CaptureError> grab_byte_count(std::uint32_t width,
                                                         std::uint32_t height) {
    const std::uint64_t bytes = std::uint64_t{width} * height * 4;
    // At four bytes a pixel, 23170 x 23170 gives 2147395600 and fits, while 23171 x 23171 gives
    // 2147580964 and is refused.
    if (bytes > static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max())) {
        return std::unexpected(CaptureError::message("capture too large: " + std::to_string(width) +
                                                     " x " + std::to_string(height) +
                                                     " pixels do not fit in one buffer"));
    }
    return static_cast<std::size_t>(bytes);
}

}  // namespace glimra::core
