// SPDX-License-Identifier: MIT
#pragma once
// Where a new preview window goes: big enough for the image, never bigger than the monitor.
#include <cstdint>

#include "core/region.hpp"

namespace glimra::core {

// The window for a width x height image, centred on `monitor` (physical pixels throughout).
Rect preview_window_rect(std::uint32_t image_width, std::uint32_t image_height,
                         const Rect& monitor);

}  // namespace glimra::core
