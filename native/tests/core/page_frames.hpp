// SPDX-License-Identifier: MIT
#pragma once
// Screen-like test pictures for the scrolling capture: a tall page of text-like rows, gradients
// and flat bands, and frames cut out of it as a viewport that scrolled would show them.
#include <algorithm>
#include <cstdint>
#include <ostream>
#include <random>
#include <vector>

#include "core/frame_match.hpp"
#include "core/image.hpp"

namespace glimra::test {

using core::RgbaImage;

inline void put(RgbaImage& img, std::uint32_t x, std::uint32_t y, std::uint8_t r, std::uint8_t g,
                std::uint8_t b, std::uint8_t a = 255) {
    std::uint8_t* p = img.pixels.data() + (std::size_t{y} * img.width + x) * 4;
    p[0] = r;
    p[1] = g;
    p[2] = b;
    p[3] = a;
}

inline RgbaImage blank(std::uint32_t width, std::uint32_t height, std::uint8_t grey = 255) {
    RgbaImage img{width, height, std::vector<std::uint8_t>(std::size_t{width} * height * 4, grey)};
    for (std::size_t i = 3; i < img.pixels.size(); i += 4) {
        img.pixels[i] = 255;
    }
    return img;
}

// Lines of dark "glyphs" on white with blank gaps between them, a gradient band now and then and
// flat coloured bands: what documents, chats and web pages look like to the matcher.
inline RgbaImage page(std::uint32_t width, std::uint32_t height, std::uint32_t seed = 1) {
    RgbaImage img = blank(width, height);
    std::mt19937 rng(seed);
    std::uint32_t y = 0;
    while (y < height) {
        const std::uint32_t kind = rng() % 10;
        const std::uint32_t band = 8 + rng() % 24;
        for (std::uint32_t row = y; row < std::min(height, y + band); ++row) {
            if (kind < 6) {  // text: glyph columns vary per row
                for (std::uint32_t x = 0; x < width; ++x) {
                    if ((rng() & 7) == 0) {
                        put(img, x, row, 20, 20, 30);
                    }
                }
            } else if (kind < 8) {  // gradient
                for (std::uint32_t x = 0; x < width; ++x) {
                    put(img, x, row, static_cast<std::uint8_t>(x * 255 / std::max(width, 1u)),
                        static_cast<std::uint8_t>((row * 7) & 255), 128);
                }
            } else {  // flat band of one colour
                for (std::uint32_t x = 0; x < width; ++x) {
                    put(img, x, row, 230, 240, static_cast<std::uint8_t>(200 + kind));
                }
            }
        }
        y += band + (kind < 6 ? 4 + rng() % 6 : 0);  // blank gap after a line of text
    }
    return img;
}

// Something like a screenshot of a long document: a flat sidebar, paragraphs of anti-aliased text
// made of a small set of glyphs, code blocks on a tinted background, rules and now and then a
// picture (a smooth gradient with a little grain).
inline RgbaImage screenshot(std::uint32_t width, std::uint32_t height, std::uint32_t seed = 1) {
    constexpr std::uint32_t gw = 7, gh = 12, glyphs = 64;
    std::mt19937 rng(seed);
    std::vector<std::uint8_t> font(glyphs * gw * gh);
    for (auto& v : font) {
        const std::uint32_t r = rng() % 10;
        v = r < 6 ? 0 : r < 7 ? 80 : r < 8 ? 160 : 255;  // coverage, mostly empty
    }
    RgbaImage img = blank(width, height);
    const std::uint32_t sidebar = std::min(width / 8, 240u);
    auto fill = [&](std::uint32_t x0, std::uint32_t x1, std::uint32_t y0, std::uint32_t y1,
                    std::uint8_t r, std::uint8_t g, std::uint8_t b) {
        for (std::uint32_t y = y0; y < std::min(y1, height); ++y) {
            for (std::uint32_t x = x0; x < std::min(x1, width); ++x) {
                put(img, x, y, r, g, b);
            }
        }
    };
    auto text_line = [&](std::uint32_t x0, std::uint32_t x1, std::uint32_t y0, std::uint8_t bg) {
        std::uint32_t x = x0;
        while (x + gw < x1) {
            const std::uint32_t word = 2 + rng() % 8;
            for (std::uint32_t i = 0; i < word && x + gw < x1; ++i, x += gw + 1) {
                const std::uint8_t* glyph = &font[(rng() % glyphs) * gw * gh];
                for (std::uint32_t gy = 0; gy < gh && y0 + gy < height; ++gy) {
                    for (std::uint32_t gx = 0; gx < gw; ++gx) {
                        const int cover = glyph[gy * gw + gx];
                        const auto v = static_cast<std::uint8_t>(bg - (bg - 30) * cover / 255);
                        put(img, x + gx, y0 + gy, v, v,
                            static_cast<std::uint8_t>(v + 8 * (v < 250)));
                    }
                }
            }
            x += 6;
        }
    };
    fill(0, sidebar, 0, height, 240, 240, 243);
    for (std::uint32_t y = 10; y + 22 < height; y += 26) {
        text_line(12, sidebar - 12, y, 240);
    }
    std::uint32_t y = 20;
    const std::uint32_t left = sidebar + 40, right = width > 40 ? width - 40 : width;
    while (y < height) {
        const std::uint32_t kind = rng() % 12;
        if (kind < 8) {  // a paragraph
            for (std::uint32_t line = 0, lines = 2 + rng() % 8; line < lines; ++line, y += 22) {
                text_line(left, right - (line + 1 == lines ? (right - left) / 2 : 0), y, 255);
            }
            y += 16;
        } else if (kind < 10) {  // a code block
            const std::uint32_t lines = 3 + rng() % 10;
            fill(left, right, y, y + lines * 20 + 16, 246, 248, 250);
            for (std::uint32_t line = 0; line < lines; ++line) {
                text_line(left + 16, left + 16 + (rng() % (right - left - 32)), y + 8 + line * 20,
                          246);
            }
            y += lines * 20 + 32;
        } else if (kind < 11) {  // a rule
            fill(left, right, y, y + 1, 200, 200, 205);
            y += 24;
        } else {  // a picture
            const std::uint32_t ph = 120 + rng() % 200;
            for (std::uint32_t py = y; py < std::min(y + ph, height); ++py) {
                for (std::uint32_t px = left; px < std::min(left + 480, right); ++px) {
                    const auto grain = static_cast<int>(rng() % 7) - 3;
                    put(img, px, py, static_cast<std::uint8_t>(60 + (px - left) / 3 + grain),
                        static_cast<std::uint8_t>(90 + (py - y) / 2 + grain),
                        static_cast<std::uint8_t>(160 + grain));
                }
            }
            y += ph + 20;
        }
    }
    return img;
}

// The `height` rows of `img` starting at row `top`.
inline RgbaImage rows_of(const RgbaImage& img, std::uint32_t top, std::uint32_t height) {
    const std::size_t stride = std::size_t{img.width} * 4;
    RgbaImage out{img.width, height, {}};
    out.pixels.assign(img.pixels.begin() + static_cast<std::ptrdiff_t>(top * stride),
                      img.pixels.begin() + static_cast<std::ptrdiff_t>((top + height) * stride));
    return out;
}

inline RgbaImage noise(std::uint32_t width, std::uint32_t height, std::uint32_t seed,
                       bool opaque = true) {
    RgbaImage img{width, height, std::vector<std::uint8_t>(std::size_t{width} * height * 4)};
    std::mt19937 rng(seed);
    for (std::size_t i = 0; i < img.pixels.size(); ++i) {
        img.pixels[i] = (i % 4 == 3 && opaque) ? 255 : static_cast<std::uint8_t>(rng());
    }
    return img;
}

}  // namespace glimra::test

namespace glimra::core {
inline void PrintTo(const MatchOutcome& o, std::ostream* os) {
    *os << debug_form(o);
}
}  // namespace glimra::core
