// SPDX-License-Identifier: MIT
#include "core/text_prep.hpp"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <utility>

namespace glimra::core {

namespace {

// A pixel this far from the ground is ink: anti-aliased glyphs' cores are, gentle gradients
// and shadows are not.
constexpr int ink_distance = 48;

// ISO 639-1 (and a few with a country) to Tesseract's model names.
constexpr std::array<std::pair<std::string_view, std::string_view>, 44> model_names{{
    {"zh_TW", "chi_tra"}, {"zh_HK", "chi_tra"}, {"zh", "chi_sim"}, {"af", "afr"}, {"ar", "ara"},
    {"bg", "bul"},        {"ca", "cat"},        {"cs", "ces"},     {"cy", "cym"}, {"da", "dan"},
    {"de", "deu"},        {"el", "ell"},        {"en", "eng"},     {"es", "spa"}, {"et", "est"},
    {"eu", "eus"},        {"fa", "fas"},        {"fi", "fin"},     {"fr", "fra"}, {"ga", "gle"},
    {"gl", "glg"},        {"he", "heb"},        {"hi", "hin"},     {"hr", "hrv"}, {"hu", "hun"},
    {"id", "ind"},        {"is", "isl"},        {"it", "ita"},     {"ja", "jpn"}, {"ko", "kor"},
    {"lt", "lit"},        {"lv", "lav"},        {"nb", "nor"},     {"nl", "nld"}, {"nn", "nor"},
    {"pl", "pol"},        {"pt", "por"},        {"ro", "ron"},     {"ru", "rus"}, {"sk", "slk"},
    {"sl", "slv"},        {"sv", "swe"},        {"tr", "tur"},     {"uk", "ukr"},
}};

std::string_view model_for(std::string_view locale) {
    // Cuts off encoding and variant: "de_AT.UTF-8" becomes "de_AT". Without either, find_first_of
    // gives npos and the whole name stays.
    locale = locale.substr(0, locale.find_first_of(".@"));
    // The first match wins, so "zh_TW" and "zh_HK" must stand before "zh", which would otherwise
    // claim them for chi_sim.
    for (const auto& [prefix, model] : model_names) {
        // A plain language also matches with a country after it, so "de_AT" finds "de". Requiring
        // the "_" keeps "fil" from matching "fi", and an entry that names a country must match in
        // full.
        if (locale == prefix ||
            (locale.starts_with(prefix) && locale.size() > prefix.size() &&
             locale[prefix.size()] == '_' && prefix.find('_') == std::string_view::npos)) {
            return model;
        }
    }
    return {};
}

// Takes the most frequent grey value as the background. On a tie the darkest wins, since
// max_element returns the first maximum.
std::uint8_t ground_of(const std::vector<std::uint8_t>& pixels) {
    std::array<std::size_t, 256> counts{};
    for (std::uint8_t p : pixels) ++counts[p];
    return static_cast<std::uint8_t>(std::max_element(counts.begin(), counts.end()) -
                                     counts.begin());
}

}  // namespace

GreyImage text_grey(const RgbaImage& image) {
    GreyImage grey{image.width, image.height, {}, false};
    const std::size_t count = std::size_t{image.width} * image.height;
    // Too few bytes for the stated size gives an empty image instead of reading past the end.
    if (image.pixels.size() < count * 4) return {};
    grey.pixels.resize(count);
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint8_t* p = &image.pixels[i * 4];
        // The weights add up to 1000, so white stays exactly 255. Alpha is ignored.
        grey.pixels[i] = static_cast<std::uint8_t>((p[0] * 299 + p[1] * 587 + p[2] * 114) / 1000);
    }
    // Light text on a dark ground is flipped to dark on light: a ground of 30 becomes 225.
    if (ground_of(grey.pixels) < 128) {
        for (auto& p : grey.pixels) p = static_cast<std::uint8_t>(255 - p);
        grey.inverted = true;
    }
    return grey;
}

std::vector<RowBand> ink_bands(const GreyImage& grey) {
    std::vector<RowBand> bands;
    if (grey.pixels.empty()) return bands;
    const int ground = ground_of(grey.pixels);
    bool open = false;
    for (std::uint32_t y = 0; y < grey.height; ++y) {
        const auto* row = &grey.pixels[std::size_t{y} * grey.width];
        const bool ink = std::any_of(row, row + grey.width, [ground](std::uint8_t p) {
            // The distance counts in both directions and must exceed the limit: on a ground of
            // 255, a pixel of 206 is ink and 207 is not.
            return std::abs(int{p} - ground) > ink_distance;
        });
        // A band opens on the first ink row after a blank one and grows with each further ink row.
        // The bottom is exclusive: ink in rows 3 to 5 gives {3, 6}.
        if (ink && !open) bands.push_back({y, y + 1});
        if (ink) bands.back().bottom = y + 1;
        open = ink;
    }
    return bands;
}

std::uint32_t text_height(std::span<const RowBand> bands) {
    std::vector<std::uint32_t> heights;
    for (const auto& b : bands) {
        // Bands under 4 rows, such as thin rules and specks, would pull the median down.
        if (b.height() >= 4) heights.push_back(b.height());
    }
    if (heights.empty()) return 0;
    // Only the middle element needs its sorted place. With an even count it is the upper of the
    // two: 10, 12, 20, 30 gives 20.
    std::nth_element(heights.begin(), heights.begin() + heights.size() / 2, heights.end());
    return heights[heights.size() / 2];
}

double text_upscale(std::uint32_t height) {
    // Height 0 is text_height's answer for no usable bands, and must not reach the division below.
    // Text that is already tall enough is never shrunk.
    if (height == 0 || height >= best_text_height) return 1.0;
    return std::min(most_upscale, best_text_height / height);
}

std::vector<RowBand> text_strips(std::span<const RowBand> bands, std::uint32_t rows,
                                 std::size_t count) {
    std::vector<RowBand> strips;
    if (bands.empty() || count == 0) return strips;
    // Each cut in the middle of the blank rows between two bands: the first such place at or
    // after an even share of the rows.
    std::uint32_t start = 0;
    std::size_t gap = 0;
    for (std::size_t k = 1; k < count; ++k) {
        // The product is made in 64 bits, as rows * k can exceed 32. For 100 rows, 2 strips and
        // bands {0,20}, {40,60}, {80,100}, the share is 50; the first band ending at or after it
        // is the second, so the cut falls at 70 and the strips are {0,70} and {70,100}.
        const auto share = static_cast<std::uint32_t>(std::uint64_t{rows} * k / count);
        while (gap + 1 < bands.size() && bands[gap].bottom < share) ++gap;
        // After the last band there is no gap left to cut in, so the result may have fewer strips
        // than asked for.
        if (gap + 1 >= bands.size()) break;
        const std::uint32_t cut = bands[gap].bottom + (bands[gap + 1].top - bands[gap].bottom) / 2;
        // Each gap is used once; a later share that falls in the same band moves on to the next
        // gap.
        ++gap;
        if (cut <= start) continue;
        strips.push_back({start, cut});
        start = cut;
    }
    // The last strip takes all that remains, so the strips join without holes from row 0 to the
    // end.
    strips.push_back({start, std::max(rows, bands.back().bottom)});
    return strips;
}

std::string text_languages(std::span<const std::string> locales,
                           std::span<const std::string> installed) {
    const auto has = [&](std::string_view model) {
        return std::find(installed.begin(), installed.end(), model) != installed.end();
    };
    for (const auto& locale : locales) {
        const auto model = model_for(locale);
        // Locales are tried in order and those without an installed model are passed over:
        // "fr_CH", "de" with only deu and eng installed gives "deu+eng".
        if (model.empty() || !has(model)) continue;
        // English needs no second model, and stopping here keeps later locales from overriding it.
        if (model == "eng") break;
        return std::string(model) + "+eng";
    }
    return "eng";
}

std::string tidy_text(std::string_view text) {
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    // The "<=" lets the piece after a final LF count as a line, possibly an empty one. The loop
    // ends because start then becomes size + 1.
    while (start <= text.size()) {
        const std::size_t end = std::min(text.find('\n', start), text.size());
        auto line = text.substr(start, end - start);
        const auto last = line.find_last_not_of(" \t\r\f\v");
        line = last == std::string_view::npos ? std::string_view{} : line.substr(0, last + 1);
        // Drops an empty line at the start or after another empty one, so a run of blank lines
        // shrinks to one: "a \n\n\nb" becomes "a\n\nb".
        if (!(line.empty() && (lines.empty() || lines.back().empty()))) lines.push_back(line);
        start = end + 1;
    }
    while (!lines.empty() && lines.back().empty()) lines.pop_back();
    std::string out;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (i > 0) out += '\n';
        out += lines[i];
    }
    return out;
}

// Counts lines that hold more than spaces, tabs and carriage returns: "a\n \nb" has 2.
std::size_t text_line_count(std::string_view text) {
    std::size_t count = 0;
    bool filled = false;
    for (char c : text) {
        if (c == '\n') {
            count += filled ? 1 : 0;
            filled = false;
        } else if (c != ' ' && c != '\t' && c != '\r') {
            filled = true;
        }
    }
    // A last line without an LF has not been counted in the loop.
    return count + (filled ? 1 : 0);
}

}  // namespace glimra::core
