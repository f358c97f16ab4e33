// SPDX-License-Identifier: MIT
#include "core/hud_placement.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace glimra::core {

namespace {

constexpr double kWidth = 470;
constexpr double kHeight = 50;
constexpr double kMargin = 16;

// trunc, saturated to the 32-bit range; not-a-number gives 0.
std::int64_t saturate(double v) {
    if (std::isnan(v)) {
        return 0;
    }
    constexpr double lo = std::numeric_limits<std::int32_t>::min();
    constexpr double hi = std::numeric_limits<std::int32_t>::max();
    return static_cast<std::int64_t>(std::trunc(std::clamp(v, lo, hi)));
}

std::int32_t clamp32(std::int64_t v) {
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(
        v, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}

// Half-open ranges: touching edges do not overlap.
bool ranges_overlap(std::int64_t a, std::int64_t a_len, std::int64_t b, std::int64_t b_len) {
    return a < b + b_len && b < a + a_len;
}

}  // namespace

std::optional<HudPlacement> place_hud(std::uint32_t monitor_width, std::uint32_t monitor_height,
                                      float scale, const ScrollArea& area) {
    const double s = std::fmax(static_cast<double>(scale), 0.5);  // fmax: NaN gives 0.5
    const std::int64_t w = saturate(kWidth * s);
    const std::int64_t h = saturate(kHeight * s);
    const std::int64_t m = saturate(kMargin * s);
    const std::int64_t mw = monitor_width;
    const std::int64_t mh = monitor_height;
    const std::int64_t centre_x = (mw - w) / 2;
    const std::array<std::array<std::int64_t, 2>, 4> candidates{{
        {centre_x, m},
        {centre_x, mh - h - 3 * m},
        {m, m},
        {mw - w - m, m},
    }};
    for (const auto& [x, y] : candidates) {
        const bool overlaps =
            ranges_overlap(x, w, area.x, area.width) && ranges_overlap(y, h, area.y, area.height);
        if (!overlaps) {
            return HudPlacement{clamp32(x), clamp32(y),
                                static_cast<std::uint32_t>(std::max<std::int64_t>(w, 0)),
                                static_cast<std::uint32_t>(std::max<std::int64_t>(h, 0))};
        }
    }
    return std::nullopt;
}

}  // namespace glimra::core
