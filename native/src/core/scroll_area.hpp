// SPDX-License-Identifier: MIT
#pragma once
// The area a scrolling capture watches, in physical pixels relative to its monitor's top-left
// corner. Shared by the stitching, the scroll log and the HUD placement.
#include <cstdint>

namespace glimra::core {

struct ScrollArea {
    std::uint32_t x = 0;
    std::uint32_t y = 0;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    bool operator==(const ScrollArea&) const = default;
};

}  // namespace glimra::core
