// SPDX-License-Identifier: MIT
// Stitching page-like frames as real windows show them: sticky headers and fixed footers,
// blinking carets, and steps that land between pixel rows. Each result is compared row for
// row with the page it was cut from.
#include "core/frame_stitcher.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "page_frames.hpp"

using namespace glimra::core;
using namespace glimra::test;

namespace {

constexpr std::uint32_t W = 600, H = 300;

// A viewport of H rows: `header` rows of a bar, the page from row `offset`, `footer` rows of
// another bar.
struct Viewport {
    RgbaImage page;
    std::uint32_t header = 0, footer = 0;

    [[nodiscard]] std::uint32_t content() const { return H - header - footer; }
    [[nodiscard]] RgbaImage bar(std::uint32_t rows, std::uint32_t seed) const {
        RgbaImage b = screenshot(W, rows, seed);
        for (std::uint32_t y = 0; y < rows; ++y) {  // tinted, so it is not page-like
            for (std::uint32_t x = 0; x < W; ++x) b.pixels[(y * W + x) * 4 + 2] = 90;
        }
        // Every row of a bar tells itself apart (a bar of repeated rows is found shorter,
        // down to its innermost row that occurs once, and stitched all the same).
        for (std::uint32_t y = 0; y < rows; ++y)
            put(b, W / 2, y, static_cast<std::uint8_t>(y), static_cast<std::uint8_t>(seed), 0);
        return b;
    }
    [[nodiscard]] RgbaImage frame(std::uint32_t offset) const {
        RgbaImage out = blank(W, H);
        const std::size_t stride = W * 4;
        const RgbaImage top = bar(header, 71), bottom = bar(footer, 72);
        std::copy(top.pixels.begin(), top.pixels.end(), out.pixels.begin());
        const auto first = page.pixels.begin() + static_cast<std::ptrdiff_t>(offset * stride);
        std::copy(first, first + static_cast<std::ptrdiff_t>(content() * stride),
                  out.pixels.begin() + static_cast<std::ptrdiff_t>(header * stride));
        std::copy(bottom.pixels.begin(), bottom.pixels.end(),
                  out.pixels.begin() + static_cast<std::ptrdiff_t>((H - footer) * stride));
        return out;
    }
    // What a perfect capture from offset 0 to `last` gives.
    [[nodiscard]] RgbaImage truth(std::uint32_t last) const {
        RgbaImage out = bar(header, 71);
        const RgbaImage body = rows_of(page, 0, last + content());
        out.pixels.insert(out.pixels.end(), body.pixels.begin(), body.pixels.end());
        const RgbaImage bottom = bar(footer, 72);
        out.pixels.insert(out.pixels.end(), bottom.pixels.begin(), bottom.pixels.end());
        out.height = header + last + content() + footer;
        return out;
    }
};

std::uint32_t differing_rows(const RgbaImage& a, const RgbaImage& b) {
    if (a.width != b.width || a.height != b.height) return std::max(a.height, b.height);
    std::uint32_t rows = 0;
    const std::size_t stride = std::size_t{a.width} * 4;
    for (std::uint32_t y = 0; y < a.height; ++y) {
        rows += std::memcmp(&a.pixels[y * stride], &b.pixels[y * stride], stride) != 0;
    }
    return rows;
}

struct Captured {
    std::vector<std::string> outcomes;
    std::vector<std::string> log;
    RgbaImage result;
};

// Scrolls by `step` until the page ends, then grabs the last frame once more.
Captured capture(const Viewport& view, std::uint32_t step) {
    FrameStitcher stitcher(view.frame(0));
    Captured run;
    const std::uint32_t last = view.page.height - view.content();
    std::vector<std::uint32_t> offsets;
    for (std::uint32_t o = step; o < last; o += step) offsets.push_back(o);
    offsets.push_back(last);
    offsets.push_back(last);
    for (std::uint32_t o : offsets) {
        RgbaImage frame = view.frame(o);
        StitchMatch m = stitcher.match(frame);
        run.outcomes.push_back(debug_form(m.outcome));
        if (m.outcome.kind == MatchKind::Rows) {
            if (auto line = stitcher.accept(std::move(frame), std::move(m))) {
                run.log.push_back(*line);
            }
        }
    }
    run.result = std::move(stitcher).finish();
    return run;
}

}  // namespace

TEST(FrameStitcher, FixedBandsAreKeptOnceAndLeftOutOfTheMatch) {
    const struct {
        const char* name;
        std::uint32_t header, footer;
        const char* log;
    } cases[] = {
        {"plain page", 0, 0, nullptr},
        {"sticky footer", 0, 40, "fixed bands: top 0, bottom 40 rows"},
        {"sticky header", 40, 0, "fixed bands: top 40, bottom 0 rows"},
        {"both", 40, 56, "fixed bands: top 40, bottom 56 rows"},
        {"a toolbar and a status bar taking half the area", 90, 60,
         "fixed bands: top 90, bottom 60 rows"},
    };
    for (const auto& c : cases) {
        Viewport view{screenshot(W, 1400, 5), c.header, c.footer};
        const Captured run = capture(view, 110 * view.content() / H);
        const std::uint32_t last = view.page.height - view.content();
        EXPECT_EQ(run.result.height, view.truth(last).height) << c.name;
        EXPECT_EQ(differing_rows(run.result, view.truth(last)), 0u) << c.name;
        EXPECT_EQ(run.outcomes.back(), "None") << c.name;
        if (c.log) {
            EXPECT_EQ(run.log, std::vector<std::string>{c.log}) << c.name;
        } else {
            EXPECT_TRUE(run.log.empty()) << c.name << ": " << run.log.front();
        }
    }
}

TEST(FrameStitcher, BlankMarginsAreNotBands) {
    // Text on white with blank rows at both edges of every frame: equal, but without detail.
    const RgbaImage page_rows = page(W, 1200, 8);
    auto framed = [&](std::uint32_t offset) {
        RgbaImage f = rows_of(page_rows, offset, H);
        for (std::uint32_t y : {0u, 1u, 2u, 3u, 4u, 5u, H - 6, H - 5, H - 4, H - 3, H - 2, H - 1}) {
            for (std::uint32_t x = 0; x < W; ++x) put(f, x, y, 255, 255, 255);
        }
        return f;
    };
    FrameStitcher stitcher(framed(0));
    const StitchMatch m = stitcher.match(framed(100));
    EXPECT_EQ(m.outcome, MatchOutcome::rows(100));
    EXPECT_EQ(m.bands, FixedBands{});
}

TEST(FrameStitcher, AFewChangedRowsInPlaceAreNoMovement) {
    const RgbaImage page = screenshot(W, 900, 3);
    const RgbaImage still = rows_of(page, 200, H);
    // A 2 x 16 caret, then a clock of 24 rows and a caret at once, then a banner of 60 rows.
    auto changed = [&](std::uint32_t y0, std::uint32_t rows, std::uint32_t width) {
        RgbaImage f = still;
        for (std::uint32_t y = y0; y < y0 + rows; ++y) {
            for (std::uint32_t x = 300; x < 300 + width; ++x) put(f, x, y, 0, 0, 0);
        }
        return f;
    };
    RgbaImage two = changed(H - 20, 16, 2);
    for (std::uint32_t y = 10; y < 18; ++y) put(two, 100, y, 255, 0, 0);
    const struct {
        const char* name;
        RgbaImage next;
        MatchOutcome expected;
    } cases[] = {
        {"a caret at the bottom", changed(H - 20, 16, 2), MatchOutcome::none()},
        {"a caret and a clock far apart", two, MatchOutcome::none()},
        {"25 rows, the most for 300", changed(100, 25, 40), MatchOutcome::none()},
        {"26 rows are too many", changed(100, 26, 40), MatchOutcome::unknown()},
    };
    for (const auto& c : cases) {
        FrameStitcher stitcher(still);
        EXPECT_EQ(stitcher.match(c.next).outcome, c.expected) << c.name;
    }
    EXPECT_EQ(few_changed_rows(300), 25u);
    EXPECT_EQ(few_changed_rows(700), 32u);
    EXPECT_EQ(few_changed_rows(40), 3u);
}

TEST(FrameStitcher, ChangedRowsInTheOverlapComeFromTheNewerFrame) {
    const RgbaImage page = screenshot(W, 900, 4);
    FrameStitcher stitcher(rows_of(page, 0, H));
    // The next frame moved by 110 and shows a caret at its row 50 (the page's row 160).
    RgbaImage next = rows_of(page, 110, H);
    for (std::uint32_t y = 50; y < 66; ++y) {
        put(next, 400, y, 0, 0, 0);
        put(next, 401, y, 0, 0, 0);
    }
    StitchMatch m = stitcher.match(next);
    ASSERT_EQ(m.outcome, MatchOutcome::rows(110));
    stitcher.accept(next, std::move(m));
    const RgbaImage result = std::move(stitcher).finish();
    ASSERT_EQ(result.height, 410u);
    EXPECT_EQ(differing_rows(rows_of(result, 110, H), next), 0u);
}

TEST(FrameStitcher, StepsBetweenPixelRowsMatchWithinAQuarterRow) {
    // The page at twice the height, each frame row the mean of two: a step of 81 half rows
    // is 40.5 rows, as text re-rasterised at a fractional scale moves.
    const RgbaImage fine = screenshot(W, 2000, 6);
    auto frame_at = [&](std::uint32_t halves) {
        RgbaImage out = blank(W, H);
        for (std::uint32_t y = 0; y < H; ++y) {
            const std::uint8_t* a = &fine.pixels[(std::size_t{2 * y + halves}) * W * 4];
            const std::uint8_t* b = a + W * 4;
            for (std::uint32_t i = 0; i < W * 4; ++i) {
                out.pixels[y * W * 4 + i] = static_cast<std::uint8_t>((a[i] + b[i] + 1) / 2);
            }
        }
        return out;
    };
    for (std::uint32_t halves : {81u, 121u, 200u}) {
        FrameStitcher stitcher(frame_at(0));
        const StitchMatch m = stitcher.match(frame_at(halves));
        ASSERT_EQ(m.outcome.kind, MatchKind::Rows) << halves;
        EXPECT_NEAR(double(m.outcome.offset), halves / 2.0, 0.5) << halves;
        EXPECT_EQ(m.fractional, halves % 2 == 1) << halves;
    }
    // Unrelated frames stay Unknown with the sub-pixel match too.
    FrameStitcher stitcher(rows_of(fine, 0, H));
    EXPECT_EQ(stitcher.match(rows_of(fine, 1200, H)).outcome, MatchOutcome::unknown());
    EXPECT_EQ(stitcher.match(noise(W, H, 3)).outcome, MatchOutcome::unknown());
}
