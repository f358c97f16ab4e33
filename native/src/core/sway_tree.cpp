// SPDX-License-Identifier: MIT
#include "core/sway_tree.hpp"

#include <array>

namespace glimra::core {

namespace {

using nlohmann::json;

// Finds the window at a point of sway's JSON tree, and a resting point for the pointer beside an
// area. The search goes depth first and returns the first visible leaf whose rectangle holds the
// point; a missing rectangle or child list counts as empty, so the walk carries on past it. Both
// halves share one containment test, in which right and bottom edges lie outside and sums are made
// in 64 bits so that position plus size cannot overflow.
bool inside(const Rect& r, std::int64_t x, std::int64_t y) {
    return x >= r.x && y >= r.y && x < r.x + std::int64_t{r.width} &&
           y < r.y + std::int64_t{r.height};
}

// A rectangle of the tree; negative sizes count as empty.
Rect rect_of(const json& node, const char* key) {
    const auto found = node.find(key);
    if (found == node.end() || !found->is_object()) return {};
    const auto size = [&](const char* k) {
        const auto v = found->value(k, std::int64_t{0});
        return static_cast<std::uint32_t>(v > 0 ? v : 0);
    };
    return {found->value("x", 0), found->value("y", 0), size("width"), size("height")};
}

const json& children(const json& node, const char* key) {
    // Static, because the function returns a reference that must outlive the call.
    static const json none = json::array();
    const auto found = node.find(key);
    return found != node.end() && found->is_array() ? *found : none;
}

// A window is a leaf with a client behind it; containers and workspaces only hold them.
bool is_window(const json& node) {
    return children(node, "nodes").empty() && children(node, "floating_nodes").empty() &&
           node.contains("pid") && node.value("visible", false);
}

std::optional<SwayWindow> search(const json& node, std::int32_t x, std::int32_t y) {
    if (!node.is_object()) return std::nullopt;
    if (is_window(node)) {
        const auto id = node.find("id");
        const Rect outer = rect_of(node, "rect");
        // Tests the whole container, so a point on a border still finds the window although it
        // lies outside the returned surface.
        if (!inside(outer, x, y) || id == node.end() || !id->is_number_unsigned()) {
            return std::nullopt;
        }
        // window_rect is relative to the container's rectangle.
        Rect surface = rect_of(node, "window_rect");
        // A container at (100,50) with a window_rect at (2,2) gives a surface at (102,52).
        surface.x += outer.x;
        surface.y += outer.y;
        return SwayWindow{id->get<std::uint64_t>(), surface};
    }
    // Floating windows are drawn above the tiled ones of their workspace.
    for (const char* key : {"floating_nodes", "nodes"}) {
        for (const auto& child : children(node, key)) {
            if (auto found = search(child, x, y)) return found;
        }
    }
    return std::nullopt;
}

}  // namespace

std::optional<SwayWindow> sway_window_at(const json& tree, std::int32_t x, std::int32_t y) {
    return search(tree, x, y);
}

std::optional<std::pair<std::int32_t, std::int32_t>> beside_area(const Rect& area,
                                                                 const Rect& surface) {
    const std::int64_t cx = area.x + std::int64_t{area.width} / 2;
    const std::int64_t cy = area.y + std::int64_t{area.height} / 2;
    // The last column inside the area. For x 10 and width 300 it is 309, so the spot to the right
    // is at 357 and the one to the left at -38.
    const std::int64_t right = area.x + std::int64_t{area.width} - 1;
    const std::int64_t bottom = area.y + std::int64_t{area.height} - 1;
    const std::array<std::pair<std::int64_t, std::int64_t>, 4> spots{{
        {right + pointer_clearance, cy},
        {cx, bottom + pointer_clearance},
        {area.x - std::int64_t{pointer_clearance}, cy},
        {cx, area.y - std::int64_t{pointer_clearance}},
    }};
    // The first spot on the surface wins, so the order of the array is the order of preference.
    for (const auto& [x, y] : spots) {
        if (inside(surface, x, y)) {
            return std::pair{static_cast<std::int32_t>(x), static_cast<std::int32_t>(y)};
        }
    }
    return std::nullopt;
}

}  // namespace glimra::core
