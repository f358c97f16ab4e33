#pragma once
// Screen-like test pictures for the scrolling capture: a tall page of text-like rows, gradients
// and flat bands, and frames cut out of it as a viewport that scrolled would show them.
#include <cstdint>
#include <ostream>
#include <random>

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
