// SPDX-License-Identifier: MIT
#pragma once
// What text recognition needs decided before the recogniser sees a selection: its grey
// levels with dark backgrounds turned light, the height of its text lines (screen text is
// 10-14 px, the recogniser reads best near 30), where it can be cut into strips between lines
// to be read in parallel, which installed languages the desktop's language asks for, and the
// text made tidy for the clipboard.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/image.hpp"

namespace glimra::core {

// One byte a pixel, dark text on a light ground: a mostly dark selection is turned over.
struct GreyImage {
    std::uint32_t width = 0, height = 0;
    std::vector<std::uint8_t> pixels;
    bool inverted = false;
};
GreyImage text_grey(const RgbaImage& image);

// Rows first..last-1 that hold ink, with blank rows above and below.
struct RowBand {
    std::uint32_t top = 0, bottom = 0;  // bottom is one past the last row
    [[nodiscard]] std::uint32_t height() const { return bottom - top; }
};
// The bands of rows with ink (pixels well apart from the ground, which is the commonest level).
std::vector<RowBand> ink_bands(const GreyImage& grey);

// The typical height of a text line: the median band of at least 4 rows; 0 when none.
std::uint32_t text_height(std::span<const RowBand> bands);

inline constexpr double best_text_height = 30.0;
inline constexpr double most_upscale = 4.0;
// How much to enlarge a selection whose lines are `height` rows high; 1 for large text and
// for none found.
double text_upscale(std::uint32_t height);

// Up to `count` strips of rows, cut only in blank rows between bands and about as tall as one
// another; together they cover every band. Empty when there is no band.
std::vector<RowBand> text_strips(std::span<const RowBand> bands, std::uint32_t rows,
                                 std::size_t count);

// The recogniser's language string ("deu+eng"): the desktop's first language that is
// installed (locale names such as "de_DE.UTF-8", in the order LC_ALL, LC_MESSAGES, LANG and
// LANGUAGE's list), then English. `installed` holds model names ("eng", "deu", "chi_sim").
std::string text_languages(std::span<const std::string> locales,
                           std::span<const std::string> installed);

// Lines without trailing blanks, runs of empty lines made one, none at either end.
std::string tidy_text(std::string_view text);
// Lines that hold anything.
std::size_t text_line_count(std::string_view text);

}  // namespace glimra::core
