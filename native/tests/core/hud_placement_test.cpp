// SPDX-License-Identifier: MIT
// The HUD goes to the first of four places that keeps clear of the watched area.
#include <gtest/gtest.h>

#include <cmath>

#include "core/hud_placement.hpp"

using namespace glimra::core;

namespace glimra::core {
// A table of monitor sizes, scales and watched areas is run through place_hud, and each result is
// compared with an exact rectangle or with an empty optional when no place is free. This printer
// sits in the namespace of HudPlacement because GoogleTest finds it by argument-dependent lookup,
// and a failed row then shows sizes and positions instead of raw bytes.
void PrintTo(const HudPlacement& p, std::ostream* os) {
    *os << p.width << "x" << p.height << "+" << p.x << "+" << p.y;
}
}  // namespace glimra::core

TEST(HudPlacement, Candidates) {
    const std::optional<HudPlacement> none;
    // At scale 1 the HUD is 470 x 50: (1920 - 470) / 2 = 725, and 1080 - 50 - 48 = 982. The side
    // and top margins are 16, so the right corner starts at 1920 - 470 - 16 = 1434.
    const HudPlacement top_centre{725, 16, 470, 50}, bottom_centre{725, 982, 470, 50};
    const HudPlacement top_left{16, 16, 470, 50}, top_right{1434, 16, 470, 50};
    // Sharing an edge is not an overlap: the top HUD fills rows 16 to 65, so an area from row 66
    // leaves it clear and one from row 65 doesn't. Sizes and margins scale and then truncate, as
    // in 470 * 1.25 = 587.5 giving 587.
    const struct {
        const char* name;
        std::uint32_t mw, mh;
        float scale;
        ScrollArea area;
        std::optional<HudPlacement> expected;
    } cases[] = {
        {"clear of the top", 1920, 1080, 1.0f, {100, 200, 800, 600}, top_centre},
        {"touching the top centre from below", 1920, 1080, 1.0f, {0, 66, 1920, 900}, top_centre},
        {"touching it from the left", 1920, 1080, 1.0f, {0, 0, 725, 1080}, top_centre},
        {"one row into it", 1920, 1080, 1.0f, {0, 65, 1920, 900}, bottom_centre},
        {"a middle strip", 1920, 1080, 1.0f, {800, 0, 300, 1080}, top_left},
        {"the left two thirds", 1920, 1080, 1.0f, {0, 0, 1300, 1080}, top_right},
        {"the whole monitor: no HUD", 1920, 1080, 1.0f, {0, 0, 1920, 1080}, none},
        {"all but the corners' margin: no HUD", 1920, 1080, 1.0f, {16, 16, 1888, 1030}, none},
        {"scale 1.5", 2880, 1620, 1.5f, {0, 0, 500, 500}, HudPlacement{1087, 24, 705, 75}},
        {"scale 1.25 truncates",
         2400,
         1350,
         1.25f,
         {0, 500, 10, 10},
         HudPlacement{906, 20, 587, 62}},
        {"scale below 0.5 counts as 0.5",
         1920,
         1080,
         0.25f,
         {0, 0, 1000, 1080},
         HudPlacement{1677, 8, 235, 25}},
        {"a scale that is not a number counts as 0.5",
         1920,
         1080,
         std::nanf(""),
         {0, 500, 10, 10},
         HudPlacement{842, 8, 235, 25}},
        {"bottom centre at 0.5",
         1920,
         1080,
         0.5f,
         {0, 0, 1920, 500},
         HudPlacement{842, 1031, 235, 25}},
        {"narrower than the HUD: halves toward zero",
         401,
         300,
         1.0f,
         {0, 100, 10, 10},
         HudPlacement{-34, 16, 470, 50}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(place_hud(c.mw, c.mh, c.scale, c.area), c.expected) << c.name;
    }
}
