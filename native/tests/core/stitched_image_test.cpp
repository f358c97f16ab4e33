// SPDX-License-Identifier: MIT
// The stitched image grows by the bottom rows of each matched frame, and a whole simulated scroll
// through match and append gives back the page's own pixels.
#include <gtest/gtest.h>

#include "core/frame_match.hpp"
#include "core/stitched_image.hpp"
#include "page_frames.hpp"

using namespace glimra::core;
using namespace glimra::test;

// Checks how one tall picture grows out of overlapping frames. A StitchedImage starts from the
// first frame, append adds rows from the bottom of a later one, and finish, called on an rvalue,
// hands over the result. Two tests give append offsets by hand; the last gets them from
// match_frames and replaces the reference signatures only after a match, so each offset is
// measured from the frame appended last.
TEST(StitchedImage, AppendAddsTheFramesBottomRows) {
    const RgbaImage tall = noise(9, 60, 4);
    const RgbaImage first = rows_of(tall, 0, 20);
    // An offset larger than the frame adds the whole frame and no more: 25 gives 20 rows.
    const struct {
        std::uint32_t offset, added;
    } cases[] = {{1, 1}, {7, 7}, {19, 19}, {20, 20}, {25, 20}, {0, 0}};
    for (const auto& c : cases) {
        StitchedImage image(first);
        const RgbaImage frame = rows_of(tall, 30, 20);
        image.append(frame, c.offset);
        const RgbaImage out = std::move(image).finish();
        ASSERT_TRUE(out.valid()) << c.offset;
        EXPECT_EQ(out.width, 9u);
        EXPECT_EQ(out.height, 20 + c.added) << c.offset;
        EXPECT_EQ(rows_of(out, 0, 20).pixels, first.pixels);
        // With offset 7, rows 20 to 26 of the result are rows 13 to 19 of the frame.
        EXPECT_EQ(rows_of(out, 20, c.added).pixels, rows_of(frame, 20 - c.added, c.added).pixels);
    }
}

TEST(StitchedImage, IgnoresFramesThatWouldBreakTheImage) {
    const RgbaImage first = noise(9, 20, 1);
    StitchedImage image(first);
    // Reserving makes room only; the height stays 20.
    image.reserve_height(400);
    image.append(noise(8, 20, 2), 5);  // another width
    RgbaImage broken = noise(9, 20, 3);
    // One byte short of width x height x 4.
    broken.pixels.pop_back();
    image.append(broken, 5);
    EXPECT_EQ(image.height(), 20u);
    EXPECT_EQ(std::move(image).finish().pixels, first.pixels);
}

TEST(StitchedImage, ScrollingThroughAPageRebuildsItsPixels) {
    const RgbaImage tall = page(300, 1400, 5);
    // The longest step is 110 rows, so neighbouring frames share at least 90.
    const std::uint32_t h = 200;
    // Irregular steps, some of them short, one of them repeated without movement.
    const std::uint32_t tops[] = {40,  40,  130, 131, 221, 330,  440, 440,
                                  550, 660, 770, 880, 990, 1100, 1200};
    StitchedImage image(rows_of(tall, tops[0], h));
    FrameSignatures reference = compute_signatures(rows_of(tall, tops[0], h));
    for (std::size_t i = 1; i < std::size(tops); ++i) {
        const RgbaImage frame = rows_of(tall, tops[i], h);
        FrameSignatures next = compute_signatures(frame);
        const MatchOutcome outcome = match_frames(reference, next);
        const std::uint32_t moved = tops[i] - tops[i - 1];
        ASSERT_EQ(outcome, moved == 0 ? MatchOutcome::none() : MatchOutcome::rows(moved)) << i;
        if (outcome.kind == MatchKind::Rows) {
            image.append(frame, outcome.offset);
            reference = std::move(next);
        }
    }
    const RgbaImage out = std::move(image).finish();
    // 1200 + 200 - 40 = 1360 rows.
    ASSERT_EQ(out.height, tops[std::size(tops) - 1] + h - tops[0]);
    EXPECT_EQ(out.pixels, rows_of(tall, tops[0], out.height).pixels);
}
