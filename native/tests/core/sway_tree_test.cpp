// SPDX-License-Identifier: MIT
// Finding the window at a point in sway's tree, as `swaymsg -t get_tree` prints it, and a
// resting place for the pointer beside an area.
#include <gtest/gtest.h>

#include <optional>

#include "core/sway_tree.hpp"

using glimra::core::beside_area;
using glimra::core::pointer_clearance;
using glimra::core::Rect;
using glimra::core::sway_window_at;
using glimra::core::SwayWindow;
using nlohmann::json;

namespace {

// Two outputs; on the left a workspace split between two windows with a floating one above
// them, a hidden tab; on the right an empty workspace.
const json tree = json::parse(R"({
  "id": 1, "type": "root", "rect": {"x": 0, "y": 0, "width": 2560, "height": 720},
  "nodes": [
    {"id": 2, "type": "output", "name": "HEADLESS-1",
     "rect": {"x": 0, "y": 0, "width": 1280, "height": 720},
     "nodes": [{"id": 3, "type": "workspace", "rect": {"x": 0, "y": 0, "width": 1280, "height": 720},
       "nodes": [
         {"id": 4, "type": "con", "pid": 10, "visible": true,
          "rect": {"x": 0, "y": 0, "width": 640, "height": 720},
          "window_rect": {"x": 2, "y": 24, "width": 636, "height": 694}, "nodes": []},
         {"id": 5, "type": "con", "layout": "tabbed",
          "rect": {"x": 640, "y": 0, "width": 640, "height": 720},
          "nodes": [
            {"id": 6, "type": "con", "pid": 11, "visible": false,
             "rect": {"x": 640, "y": 30, "width": 640, "height": 690}, "nodes": []},
            {"id": 7, "type": "con", "pid": 12, "visible": true,
             "rect": {"x": 640, "y": 30, "width": 640, "height": 690}, "nodes": []}]}],
       "floating_nodes": [
         {"id": 8, "type": "floating_con", "pid": 13, "visible": true,
          "rect": {"x": 500, "y": 200, "width": 300, "height": 200}, "nodes": []}]}]},
    {"id": 9, "type": "output", "name": "HEADLESS-2",
     "rect": {"x": 1280, "y": 0, "width": 1280, "height": 720},
     "nodes": [{"id": 10, "type": "workspace",
       "rect": {"x": 1280, "y": 0, "width": 1280, "height": 720}, "nodes": [],
       "floating_nodes": []}]}]
})");

// A point in the layout's coordinates and the id of the window expected there, empty where none
// should be found; the text names the case when it fails.
struct Case {
    const char* what;
    int x, y;
    std::optional<std::uint64_t> window;
};

}  // namespace

TEST(SwayTree, FindsTheVisibleWindowAtThePoint) {
    // A rectangle ends before x + width: window 4 still holds column 639, and the floating window
    // 8, from 500 and 300 wide, no longer holds column 800, so the tab below it is found. Tabs 6
    // and 7 share one rectangle and are told apart by their visible flag. The tab bar, rows 0 to
    // 29, lies in container 5, which has no pid and so is no window.
    const Case cases[] = {
        {"a tiled window", 100, 100, 4},
        {"its last column", 639, 719, 4},
        {"the visible tab, not the hidden one", 1000, 600, 7},
        {"a floating window over the tiled ones", 600, 300, 8},
        {"just past the floating window", 800, 300, 7},
        {"a tab bar is the container's, no window's", 1000, 10, std::nullopt},
        {"an empty workspace", 1500, 300, std::nullopt},
        {"outside every output", 3000, 300, std::nullopt},
        {"left of the layout", -1, 300, std::nullopt},
    };
    for (const auto& c : cases) {
        // transform turns a found window into its id and leaves an empty result empty, so one
        // comparison serves both outcomes.
        EXPECT_EQ(
            sway_window_at(tree, c.x, c.y).transform([](const SwayWindow& w) { return w.id; }),
            c.window)
            << c.what;
    }
}

TEST(SwayTree, TheSurfaceIsPlacedInItsContainer) {
    const auto window = sway_window_at(tree, 100, 100);
    ASSERT_TRUE(window);
    // window_rect counts from the container's corner, here (0,0): 0 + 2 and 0 + 24.
    EXPECT_EQ(window->surface, (Rect{2, 24, 636, 694}));
}

TEST(SwayTree, AnythingButSwaysTreeHoldsNoWindow) {
    // All of these are valid JSON, so refusing them is up to the search, and an exception would
    // fail the test. The last is a visible window covering the point, but its negative id does not
    // fit the unsigned id.
    for (const char* text : {"null", "[]", R"({"nodes": 3})", R"({"nodes": [{"pid": 1}]})",
                             R"({"id": -4, "pid": 1, "visible": true,
                                 "rect": {"x": 0, "y": 0, "width": 9, "height": 9}})"}) {
        EXPECT_EQ(sway_window_at(json::parse(text), 1, 1), std::nullopt) << text;
    }
}

TEST(SwayTree, ThePointerRestsBesideTheAreaOnTheSameSurface) {
    const int c = pointer_clearance;
    // Covers columns 0 to 999 and rows 30 to 629.
    const Rect surface{0, 30, 1000, 600};
    struct Spot {
        const char* what;
        Rect area;
        std::optional<std::pair<int, int>> point;
    };
    // The sides are tried in the order right, below, left, above, with the point centred along the
    // side: 100 + 300 / 2 = 250 in the first case. The second area ends at column 979 and leaves
    // too little on its right, so the point goes below. In the last case c - 1 columns are free on
    // the left and right and c - 1 rows above, with none below; going left would end at column -1.
    const Spot spots[] = {
        {"room on the right", {100, 100, 400, 300}, std::pair{499 + c, 250}},
        {"the right edge near: below", {500, 100, 480, 300}, std::pair{740, 399 + c}},
        {"right and bottom full: left", {300, 300, 700, 330}, std::pair{300 - c, 465}},
        {"only above", {0, 200, 1000, 430}, std::pair{500, 200 - c}},
        {"the whole surface", surface, std::nullopt},
        {"a pixel short everywhere", {c - 1, 29 + c, 1002 - 2 * c, 601 - c}, std::nullopt},
    };
    for (const auto& s : spots) {
        const auto got = beside_area(s.area, surface);
        EXPECT_EQ(got, s.point) << s.what;
        if (got) {
            const auto [x, y] = *got;
            // Checked apart from the expected points. The sizes are cast to int so that the
            // comparison with x and y stays signed.
            const bool in_area = x >= s.area.x && y >= s.area.y &&
                                 x < s.area.x + static_cast<int>(s.area.width) &&
                                 y < s.area.y + static_cast<int>(s.area.height);
            EXPECT_FALSE(in_area) << s.what;
        }
    }
}
