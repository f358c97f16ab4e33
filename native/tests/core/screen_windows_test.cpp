// SPDX-License-Identifier: MIT
// Window frames from their extents, and the list one monitor's overlay gets.
#include "core/screen_windows.hpp"

#include <gtest/gtest.h>

#include <limits>

using namespace glimra::core;

TEST(ScreenWindows, FramesGrowAndShadowsShrinkByTheirExtents) {
    const Rect client{100, 50, 400, 300};
    EXPECT_EQ(grown(client, {1, 2, 24, 4}), (Rect{99, 26, 403, 328}));
    EXPECT_EQ(grown(client, {-5, 0, -1, 0}), client);  // nonsense extents are none
    EXPECT_EQ(shrunk(client, {10, 10, 8, 12}), (Rect{110, 58, 380, 280}));
    // Shadows wider than the window leave one pixel, not a negative size.
    EXPECT_EQ(shrunk({0, 0, 10, 10}, {20, 20, 20, 20}).width, 1u);
    EXPECT_EQ(shrunk({0, 0, 10, 10}, {20, 20, 20, 20}).height, 1u);
    // Far out at the edge of the coordinate range nothing wraps.
    const auto far = grown({std::numeric_limits<std::int32_t>::min(), 0, 10, 10}, {5, 0, 0, 0});
    EXPECT_EQ(far.x, std::numeric_limits<std::int32_t>::min());
}

TEST(ScreenWindows, TheMonitorsListIsClippedRelativeAndTopmostFirst) {
    const Rect monitor{1280, 0, 1280, 1024};  // the right one of two
    const std::vector<ScreenWindow> all{
        {{1300, 100, 200, 100}, {1304, 124, 192, 72}},   // a menu on top
        {{1200, 500, 400, 300}, {1204, 524, 392, 272}},  // across the monitors' edge
        {{0, 0, 640, 480}, {4, 24, 632, 452}},           // on the other monitor only
        {{2500, 900, 200, 200}, {2504, 1030, 192, 60}},  // client area below the monitor
        {{-100, -100, 4000, 3000}, {0, 0, 3800, 2800}},  // larger than everything
    };
    const auto on = windows_on_monitor(all, monitor);
    ASSERT_EQ(on.size(), 4u);
    EXPECT_EQ(on[0], (ScreenWindow{{20, 100, 200, 100}, {24, 124, 192, 72}}));
    EXPECT_EQ(on[1], (ScreenWindow{{0, 500, 320, 300}, {0, 524, 316, 272}}));
    EXPECT_EQ(on[2], (ScreenWindow{{1220, 900, 60, 124}, {1220, 900, 60, 124}}));
    EXPECT_EQ(on[3], (ScreenWindow{{0, 0, 1280, 1024}, {0, 0, 1280, 1024}}));
    EXPECT_EQ(glimra::core::windows_json({on[0], on[1]}),
              R"([{"frame":[20,100,200,100],"client":[24,124,192,72]},)"
              R"({"frame":[0,500,320,300],"client":[0,524,316,272]}])");
    EXPECT_EQ(glimra::core::windows_json({}), "[]");

    // A desktop with an absurd number of windows hands the page a bounded list.
    const std::vector<ScreenWindow> many(5000, all[0]);
    EXPECT_EQ(windows_on_monitor(many, monitor).size(), glimra::core::window_list_limit);
}
