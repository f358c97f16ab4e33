// SPDX-License-Identifier: MIT
// What is decided before text recognition: grey levels, line heights, strips, languages, and
// the text made tidy.
#include "core/text_prep.hpp"

#include <gtest/gtest.h>

using namespace glimra::core;

namespace {

// `lines` bands of dark rows `height` high, `gap` light rows apart, after `top` light rows;
// `dark_ground` swaps the two.
RgbaImage lines_image(std::uint32_t width, std::uint32_t rows, std::uint32_t top,
                      std::uint32_t height, std::uint32_t gap, int lines, bool dark_ground) {
    RgbaImage image{width, rows, std::vector<std::uint8_t>(std::size_t{width} * rows * 4, 255)};
    const std::uint8_t ground = dark_ground ? 20 : 240, ink = dark_ground ? 230 : 30;
    for (std::uint32_t y = 0; y < rows; ++y) {
        const bool in_line = y >= top && (y - top) % (height + gap) < height &&
                             (y - top) / (height + gap) < static_cast<std::uint32_t>(lines);
        for (std::uint32_t x = 0; x < width; ++x) {
            // Ink only in a few columns, as glyphs are.
            const bool glyph = in_line && x % 7 < 3;
            auto* p = &image.pixels[(std::size_t{y} * width + x) * 4];
            p[0] = p[1] = p[2] = glyph ? ink : ground;
        }
    }
    return image;
}

}  // namespace

TEST(TextPrep, LinesAreFoundOnLightAndDarkGroundsAlikeAndSmallTextIsEnlarged) {
    for (const bool dark : {false, true}) {
        const auto grey = text_grey(lines_image(60, 100, 5, 12, 6, 5, dark));
        EXPECT_EQ(grey.inverted, dark);
        const auto bands = ink_bands(grey);
        ASSERT_EQ(bands.size(), 5u) << (dark ? "dark" : "light");
        EXPECT_EQ(bands[0].top, 5u);
        EXPECT_EQ(bands[0].bottom, 17u);
        EXPECT_EQ(bands[4].top, 77u);
        EXPECT_EQ(text_height(bands), 12u);
    }
    // A rule one row high is no line of text.
    const std::vector<RowBand> with_rules{{0, 1}, {10, 24}, {30, 32}, {40, 54}, {60, 75}};
    EXPECT_EQ(text_height(with_rules), 14u);
    EXPECT_EQ(text_height(std::vector<RowBand>{{0, 2}}), 0u);
    // Screen sizes go to about 30 rows, no more than four times; large text stays.
    EXPECT_DOUBLE_EQ(text_upscale(10), 3.0);
    EXPECT_DOUBLE_EQ(text_upscale(12), 2.5);
    EXPECT_DOUBLE_EQ(text_upscale(5), 4.0);
    EXPECT_DOUBLE_EQ(text_upscale(30), 1.0);
    EXPECT_DOUBLE_EQ(text_upscale(0), 1.0);
    EXPECT_TRUE(ink_bands(text_grey(lines_image(10, 10, 0, 0, 1, 0, false))).empty());
}

TEST(TextPrep, StripsAreCutBetweenLinesOnlyAndCoverEveryRow) {
    std::vector<RowBand> bands;
    for (std::uint32_t y = 4; y + 14 <= 800; y += 20) bands.push_back({y, y + 14});
    for (const std::size_t count : {1u, 2u, 5u, 8u}) {
        const auto strips = text_strips(bands, 800, count);
        ASSERT_EQ(strips.size(), count);
        EXPECT_EQ(strips.front().top, 0u);
        EXPECT_EQ(strips.back().bottom, 800u);
        for (std::size_t i = 0; i + 1 < strips.size(); ++i) {
            EXPECT_EQ(strips[i].bottom, strips[i + 1].top);
            for (const auto& b : bands) {
                EXPECT_FALSE(b.top < strips[i].bottom && strips[i].bottom < b.bottom)
                    << "a cut at " << strips[i].bottom << " goes through a line";
            }
        }
    }
    // One tall band cannot be cut; none gives nothing.
    EXPECT_EQ(text_strips(std::vector<RowBand>{{0, 500}}, 500, 4).size(), 1u);
    EXPECT_TRUE(text_strips({}, 500, 4).empty());
}

TEST(TextPrep, TheDesktopsLanguageIsReadWhenItsModelIsInstalled) {
    const std::vector<std::string> installed{"eng", "deu", "chi_sim", "osd"};
    const struct {
        std::vector<std::string> locales;
        std::string languages;
    } cases[] = {
        {{"de_DE.UTF-8"}, "deu+eng"},
        {{"de_AT@euro"}, "deu+eng"},
        {{"fr_FR.UTF-8", "de_DE.UTF-8"}, "deu+eng"},  // French is not installed
        {{"en_GB.UTF-8", "de_DE.UTF-8"}, "eng"},      // English comes first
        {{"zh_CN.UTF-8"}, "chi_sim+eng"},
        {{"zh_TW.UTF-8"}, "eng"},  // traditional Chinese is another model
        {{"C.UTF-8"}, "eng"},
        {{"POSIX"}, "eng"},
        {{"dex_DE"}, "eng"},
        {{}, "eng"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(text_languages(c.locales, installed), c.languages)
            << (c.locales.empty() ? "" : c.locales.front());
    }
}

TEST(TextPrep, TextIsTidiedAndItsLinesCounted) {
    EXPECT_EQ(tidy_text("  File  Edit \n\n\n\nView\t\n\f\n\n"), "  File  Edit\n\nView");
    EXPECT_EQ(tidy_text("\n\nfirst\nsecond\n"), "first\nsecond");
    EXPECT_EQ(tidy_text(" \n\t\n"), "");
    EXPECT_EQ(text_line_count("  File  Edit\n\nView"), 2u);
    EXPECT_EQ(text_line_count("one"), 1u);
    EXPECT_EQ(text_line_count(""), 0u);
}
