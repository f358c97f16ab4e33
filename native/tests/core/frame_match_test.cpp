// SPDX-License-Identifier: MIT
// Row signatures and the frame match, each checked against a plain implementation written
// straight from the rules, on hand-made cases and on many random and page-like frames.
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <random>
#include <string>

#include "core/frame_match.hpp"
#include "core/frame_signatures.hpp"
#include "page_frames.hpp"
#include "plain_match.hpp"

using namespace glimra::core;
using namespace glimra::test;

namespace {

// Signatures written as letters, one per row: the letter is the signature, upper case marks a
// detail row ("ABcd": rows a, b with detail, c, d flat).
FrameSignatures rows(const std::string& letters) {
    FrameSignatures out;
    for (char c : letters) {
        // Both cases of a letter give the same signature, so "A" and "a" are equal rows that
        // differ only in the detail flag.
        out.rows.push_back(static_cast<std::uint64_t>(std::tolower(c)));
        out.detail.push_back(std::isupper(c) ? 1 : 0);
    }
    return out;
}

MatchOutcome match_images(const RgbaImage& a, const RgbaImage& b) {
    // Each image case thus tests hashing and matching together against the plain versions. The
    // check is not fatal, so the outcome still reaches the caller's own comparison.
    const MatchOutcome fast = match_frames(compute_signatures(a), compute_signatures(b));
    EXPECT_EQ(fast, plain_match(plain_signatures(a), plain_signatures(b)));
    return fast;
}

}  // namespace

TEST(FrameSignatures, CentralColumnsLeaveOutTheOuterMarginsButNeverEverything) {
    // The margin on each side is a fortieth of the width, rounded down: 39 gives 0, 40 gives 1,
    // 100 gives 2 and 1920 gives 48. The second number is one past the last column used, so width
    // 100 covers columns 2 to 97.
    const struct {
        std::uint32_t width, c0, c1;
    } cases[] = {{0, 0, 0},   {1, 0, 1},   {2, 0, 2},    {39, 0, 39},     {40, 1, 39},
                 {41, 1, 40}, {80, 2, 78}, {100, 2, 98}, {1920, 48, 1872}};
    for (const auto& c : cases) {
        EXPECT_EQ(central_columns(c.width), std::make_pair(c.c0, c.c1)) << c.width;
    }
}

TEST(FrameSignatures, EqualThePlainHashOnEveryWidthAndRowCount) {
    // 39, 40 and 41 lie around the first width that has a margin. The row counts below leave every
    // remainder when divided by four, so rows left over from work done in groups would show up.
    const std::uint32_t widths[] = {1, 2, 3, 39, 40, 41, 79, 333, 1920};
    for (std::uint32_t w : widths) {
        for (std::uint32_t h : {1u, 2u, 3u, 4u, 5u, 7u, 13u}) {
            const RgbaImage img = noise(w, h, w * 31 + h);
            EXPECT_EQ(compute_signatures(img), plain_signatures(img)) << w << "x" << h;
        }
    }
    const RgbaImage text = page(640, 301, 7);
    EXPECT_EQ(compute_signatures(text), plain_signatures(text));
    // An image without pixels gives no rows at all.
    EXPECT_TRUE(compute_signatures(RgbaImage{}).rows.empty());
}

TEST(FrameSignatures, KnownHashAndTheDetailThresholdOfALumaSpreadOf13) {
    // One pixel r, g, b = "abc": the published 64-bit FNV-1a of "abc".
    RgbaImage abc = blank(1, 1);
    put(abc, 0, 0, 'a', 'b', 'c', 0);
    // A width of 1 has no margin, so the hash covers exactly this pixel. Its alpha is 0 and would
    // change the value if it were hashed.
    EXPECT_EQ(compute_signatures(abc).rows[0], 0xe71fa2190541574bull);
    // The threshold is inclusive: 100 against 112 is a spread of 12 and flat, 100 against 113 is
    // 13 and has detail.
    const struct {
        std::uint8_t a, b;
        bool detail;
    } cases[] = {{100, 100, false}, {100, 112, false}, {100, 113, true}, {0, 255, true}};
    for (const auto& c : cases) {
        RgbaImage img = blank(2, 1);
        put(img, 0, 0, c.a, c.a, c.a);  // grey: luma equals the grey level
        put(img, 1, 0, c.b, c.b, c.b);
        EXPECT_EQ(compute_signatures(img).detail[0], c.detail ? 1 : 0)
            << int(c.a) << "/" << int(c.b);
    }
    // Alpha is not hashed.
    RgbaImage translucent = noise(50, 3, 9);
    const FrameSignatures before = compute_signatures(translucent);
    // The fourth byte of each RGBA pixel is its alpha.
    for (std::size_t i = 3; i < translucent.pixels.size(); i += 4) {
        translucent.pixels[i] = 17;
    }
    EXPECT_EQ(compute_signatures(translucent), before);
}

TEST(FrameMatch, ImageCases) {
    // The moved frames are cut from one tall image, so the rows they share are identical and the
    // expected offset is simply the difference of their starting rows.
    const RgbaImage tall = noise(120, 300, 3);
    const RgbaImage flat_a = blank(120, 100, 250);
    RgbaImage margins = rows_of(tall, 0, 100);
    for (std::uint32_t y = 0; y < 100; ++y) {  // width 120: columns 0-2 and 117-119 are margins
        for (std::uint32_t x : {0u, 1u, 2u, 117u, 118u, 119u}) {
            put(margins, x, y, 1, 2, 3);
        }
    }
    RgbaImage inner = rows_of(tall, 0, 100);
    // Column 3 is the first one hashed at width 120. One pixel there changes the signature of row
    // 50, which rules out None, and no shift lines the frames up either, so the outcome is
    // Unknown.
    put(inner, 3, 50, 1, 2, 3);
    const RgbaImage narrow = noise(1, 300, 5);
    const RgbaImage two_wide = noise(2, 300, 5);

    // With 100 rows the overlap must be more than a tenth: offset 89 leaves 11 rows and is found,
    // offset 90 leaves 10 and is not. Only downward scrolling is searched, so a frame that moved
    // back is Unknown. A single column can have no luma spread, which leaves no detail rows to
    // match, while two columns are enough.
    const struct {
        const char* name;
        RgbaImage reference, next;
        MatchOutcome expected;
    } cases[] = {
        {"identical", rows_of(tall, 0, 100), rows_of(tall, 0, 100), MatchOutcome::none()},
        {"identical and all flat", flat_a, flat_a, MatchOutcome::none()},
        {"all flat but different", flat_a, blank(120, 100, 20), MatchOutcome::unknown()},
        {"moved 1", rows_of(tall, 0, 100), rows_of(tall, 1, 100), MatchOutcome::rows(1)},
        {"moved 45", rows_of(tall, 0, 100), rows_of(tall, 45, 100), MatchOutcome::rows(45)},
        {"moved 89, the last offset below the limit", rows_of(tall, 0, 100), rows_of(tall, 89, 100),
         MatchOutcome::rows(89)},
        {"moved 90, overlap of only a tenth", rows_of(tall, 0, 100), rows_of(tall, 90, 100),
         MatchOutcome::unknown()},
        {"moved up (scrolled back)", rows_of(tall, 40, 100), rows_of(tall, 0, 100),
         MatchOutcome::unknown()},
        {"changed only in the outer margins", rows_of(tall, 0, 100), margins, MatchOutcome::none()},
        {"changed just inside the margins", rows_of(tall, 0, 100), inner, MatchOutcome::unknown()},
        {"1 pixel wide, identical", rows_of(narrow, 0, 100), rows_of(narrow, 0, 100),
         MatchOutcome::none()},
        {"1 pixel wide, moved: one column has no spread", rows_of(narrow, 0, 100),
         rows_of(narrow, 30, 100), MatchOutcome::unknown()},
        {"2 pixels wide, moved", rows_of(two_wide, 0, 100), rows_of(two_wide, 30, 100),
         MatchOutcome::rows(30)},
        {"different heights compare the common rows", rows_of(tall, 0, 100), rows_of(tall, 20, 60),
         MatchOutcome::rows(20)},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(match_images(c.reference, c.next), c.expected) << c.name;
    }
}

TEST(FrameMatch, SignatureCases) {
    // At offset d, row i of the next frame is held against row i + d of the reference, and flat
    // rows do not count. A match needs at least 4 equal rows and 60 % of those compared: 6 of 10
    // passes, 4 of 7 (57 %) and 3 of 3 do not. In the stripes, offsets 2 and 5 both match all 25
    // detail rows of the next frame, and the smaller is taken. With 50 rows, offset 45 would leave
    // only 5, a tenth, so 44 is the last.
    const struct {
        const char* name;
        std::string reference, next;
        MatchOutcome expected;
    } cases[] = {
        {"no rows", "", "", MatchOutcome::unknown()},
        {"one row each, equal", "A", "A", MatchOutcome::none()},
        {"one row each, different: no candidates", "A", "B", MatchOutcome::unknown()},
        {"equal over the common rows", "ABCDEFG", "ABCD", MatchOutcome::none()},
        {"stripes tie, the smaller offset wins", "ABCABCABCABCABCABCABCABCABCABC",
         "CABCABCABCABCABCABCABCABCabcab", MatchOutcome::rows(2)},
        {"6 of 10: exactly 60 % is enough", "xxxxxABCDEFGHIJxxxxx", "ABCDEFQRSTxxxxxxxxxx",
         MatchOutcome::rows(5)},
        {"5 of 10", "xxxxxABCDEFGHIJxxxxx", "ABCDEPQRSTxxxxxxxxxx", MatchOutcome::unknown()},
        {"3 of 3: fewer than 4 matches", "xxxxxABCxxxxxxxxxxxx", "ABCxxxxxxxxxxxxxxxxx",
         MatchOutcome::unknown()},
        {"4 of 4", "xxxxxABCDxxxxxxxxxxx", "ABCDxxxxxxxxxxxxxxxx", MatchOutcome::rows(5)},
        {"4 of 6: 66.7 %", "xxxxxABCDxxxxxxxxxxx", "ABCDQRxxxxxxxxxxxxxx", MatchOutcome::rows(5)},
        {"4 of 7", "xxxxxABCDxxxxxxxxxxx", "ABCDQRSxxxxxxxxxxxxx", MatchOutcome::unknown()},
        {"flat rows are not compared", "xxxxxABCDEFGHIJxxxxx", "ABCDEFghijxxxxxxxxxx",
         MatchOutcome::rows(5)},
        {"more matches beat a higher share", "abcdefghijABCDEFGHIJKLMNOPxxxxxxxxxxxx",
         "ABCDEFGHIJKLMNOPQRSTUVWXYZxxxxxxxxxxxx", MatchOutcome::rows(10)},
        {"under 10 rows: offsets up to n - 1", "yyyyyABCD", "ABCDzzzzz", MatchOutcome::rows(5)},
        {"50 rows: offset 44 is the last", std::string(44, 'x') + "ABCDEF",
         "ABCDEF" + std::string(44, 'y'), MatchOutcome::rows(44)},
        {"50 rows: offset 45 is beyond the limit", std::string(45, 'x') + "ABCDE",
         "ABCDE" + std::string(45, 'y'), MatchOutcome::unknown()},
    };
    for (const auto& c : cases) {
        const FrameSignatures r = rows(c.reference), n = rows(c.next);
        EXPECT_EQ(match_frames(r, n), c.expected) << c.name;
        // The plain search is held to the written outcome too; otherwise a mistake made in both
        // implementations would pass as agreement.
        EXPECT_EQ(plain_match(r, n), c.expected) << c.name << " (plain)";
    }
}

TEST(FrameMatch, DebugForms) {
    // The stitcher's tests compare these texts as well, so a changed form breaks them too.
    EXPECT_EQ(debug_form(MatchOutcome::none()), "None");
    EXPECT_EQ(debug_form(MatchOutcome::unknown()), "Unknown");
    EXPECT_EQ(debug_form(MatchOutcome::rows(37)), "Rows(37)");
}

TEST(FrameMatch, SameOutcomeAsThePlainSearchOnRandomSignatures) {
    // A fixed seed makes every run the same, so a reported trial number can be reproduced. Taking
    // remainders of the raw numbers keeps it so on every standard library, which the library's
    // distributions would not promise.
    std::mt19937 rng(20261231);
    for (int trial = 0; trial < 4000; ++trial) {
        // Few distinct values give many equal rows, ties and repeated patterns.
        const std::uint32_t alphabet = std::array{1u, 2u, 3u, 5u, 50u, 100000u}[rng() % 6];
        // From 1 to 10 out of 10 rows carry detail, so trials range from mostly flat frames to
        // frames with detail everywhere.
        const std::uint32_t detail_in = 1 + rng() % 10;
        // Lengths run from 0 to 129 independently, which covers empty frames and frames of unequal
        // height.
        const std::size_t rn = rng() % 130, nn = rng() % 130;
        FrameSignatures r, n;
        for (std::size_t i = 0; i < rn; ++i) {
            r.rows.push_back(rng() % alphabet);
            r.detail.push_back(rng() % 10 < detail_in);
        }
        // Half of the time the next frame is the reference moved up, with some rows disturbed.
        const std::size_t shift = rn > 0 ? rng() % rn : 0;
        const bool moved = rng() % 2;
        for (std::size_t i = 0; i < nn; ++i) {
            // The bound keeps the copy inside the reference; rows past its end, and about one in
            // eight of the others, get a fresh random value.
            const bool copy = moved && i + shift < rn && rng() % 8 != 0;
            n.rows.push_back(copy ? r.rows[i + shift] : rng() % alphabet);
            // Drawn anew even for copied rows, so equal rows may have detail in one frame and be
            // flat in the other.
            n.detail.push_back(rng() % 10 < detail_in);
        }
        // Only agreement is required, not the offset used above: with so many equal rows another
        // offset may rightly win. It stops at the first trial that differs.
        ASSERT_EQ(match_frames(r, n), plain_match(r, n)) << "trial " << trial;
    }
}

TEST(FrameMatch, FindsTheScrollOfPageLikeFrames) {
    const std::uint32_t h = 240;
    for (const RgbaImage& tall : {page(400, 900, 11), screenshot(800, 900, 12)}) {
        // The largest step is 196, well below the limit for 240 rows, where an offset of 216 would
        // leave just a tenth. The lowest row read is 300 + 196 + 240 = 736, inside the 900
        // available.
        for (std::uint32_t s = 0; s < 200; s += 7) {
            const MatchOutcome outcome =
                match_images(rows_of(tall, 300, h), rows_of(tall, 300 + s, h));
            // A step of 0 compares a frame with itself, which must be None and not a movement of
            // zero rows.
            EXPECT_EQ(outcome, s == 0 ? MatchOutcome::none() : MatchOutcome::rows(s))
                << tall.width << " " << s;
        }
        // Unrelated parts of the same page.
        EXPECT_EQ(match_images(rows_of(tall, 0, h), rows_of(tall, 600, h)),
                  MatchOutcome::unknown());
    }
}
