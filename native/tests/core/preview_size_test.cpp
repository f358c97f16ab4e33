// SPDX-License-Identifier: MIT
// The size and place of a new preview window.
#include <gtest/gtest.h>

#include "core/preview_size.hpp"

using namespace glimra::core;

// Compares whole window rectangles for images and monitors of different sizes. The window is the
// image plus a margin, raised to a least size, then cut to 90 % of the monitor and centred on it.
TEST(PreviewSize, FitsTheImageWithinTheMonitor) {
    struct Case {
        const char* what;
        std::uint32_t image_w, image_h;
        Rect monitor;
        Rect expected;
    };
    // The cut wins over the least size: a 400 x 300 monitor gets 360 x 270. In 32 bits, 4294967295
    // + 52 would wrap to 51.
    const Case cases[] = {
        // 1280 + 52 across; 5400 rows are cut to 90 % of 1080.
        {"tall result", 1280, 5400, {0, 0, 1920, 1080}, {294, 54, 1332, 972}},
        {"small result keeps room for the buttons",
         100,
         60,
         {0, 0, 1920, 1080},
         {720, 380, 480, 320}},
        {"wide result", 4000, 200, {0, 0, 1920, 1080}, {96, 380, 1728, 320}},
        {"centred on a monitor left of the primary",
         1280,
         5400,
         {-1920, 0, 1920, 1080},
         {-1626, 54, 1332, 972}},
        {"monitor smaller than the least size", 1280, 5400, {0, 0, 400, 300}, {20, 15, 360, 270}},
        {"largest sizes do not wrap",
         4294967295u,
         4294967295u,
         {0, 0, 1920, 1080},
         {96, 54, 1728, 972}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(preview_window_rect(c.image_w, c.image_h, c.monitor), c.expected) << c.what;
    }
}
