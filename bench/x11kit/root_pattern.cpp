// SPDX-License-Identifier: MIT
#include "root_pattern.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>

namespace glimra::bench {

namespace {

// Saturated and mid tones; none is close to another one's dimmed form or to black.
constexpr std::array<Rgb, 8> palette{{
    {255, 0, 0},
    {0, 255, 0},
    {0, 0, 255},
    {255, 255, 0},
    {0, 255, 255},
    {255, 0, 255},
    {255, 255, 255},
    {255, 128, 0},
}};

// Each variant moves every tile one step along the palette, so no tile keeps its colour.
Rgb tile_colour(int x, int y, int variant) {
    const int tx = x / RootPattern::tile;
    const int ty = y / RootPattern::tile;
    // Point (200, 100) lies in tile (2, 1), so variant 0 takes entry (6 + 5) % 8 = 3, yellow.
    // Steps of 3 and 5 keep tiles that share an edge different. The palette has eight entries, so
    // variants 8 apart look the same.
    return palette[static_cast<std::size_t>(tx * 3 + ty * 5 + variant) % palette.size()];
}

// The tile centre is at 48, so this covers offsets 44 to 52 on both axes, a block of 9 x 9 pixels.
bool near_centre(int x, int y) {
    const int cx = x % RootPattern::tile - RootPattern::tile / 2;
    const int cy = y % RootPattern::tile - RootPattern::tile / 2;
    return std::abs(cx) <= 4 && std::abs(cy) <= 4;
}

// Depends on the position alone, so the grain is the same in every variant and every run. The
// arithmetic is unsigned because it is meant to wrap.
std::uint32_t hash(int x, int y) {
    std::uint32_t h = std::uint32_t(x) * 0x9E3779B1u ^ std::uint32_t(y) * 0x85EBCA77u;
    h ^= h >> 15;
    h *= 0x2C1B3C6Du;
    h ^= h >> 12;
    return h;
}

// Without the clamp, 255 + 15 would wrap to 14 and turn a bright channel dark.
std::uint8_t add(int v, int d) {
    return std::uint8_t(std::clamp(v + d, 0, 255));
}

// Grain of -16..15 per channel, from a hash of the position; none within 4 px of a tile centre.
Rgb grain(Rgb c, int x, int y) {
    if (near_centre(x, y)) return c;
    const std::uint32_t h = hash(x, y);
    // Each channel reads its own five bits of the hash, so the three vary separately.
    return Rgb{add(c.r, int(h & 31) - 16), add(c.g, int((h >> 5) & 31) - 16),
               add(c.b, int((h >> 10) & 31) - 16)};
}

// Smooth shading (down to 55 % towards the tile edges, with slow waves across the screen) and
// grain of -2..1; flat within 4 px of a tile centre like the others.
Rgb photo(Rgb c, int x, int y) {
    if (near_centre(x, y)) return c;
    const double dx = double(x % RootPattern::tile) / RootPattern::tile - 0.5;
    const double dy = double(y % RootPattern::tile) / RootPattern::tile - 0.5;
    // The first factor is 0.775 at the middle of a tile edge and 0.55 at a corner; the waves
    // multiply it by 0.70 to 1.00. The shade never exceeds 1.
    const double shade = (1.0 - 0.9 * (dx * dx + dy * dy)) *
                         (0.85 + 0.15 * std::sin(x * 0.011) * std::cos(y * 0.007));
    const std::uint32_t h = hash(x, y);
    // The shade is applied before the grain: a channel of 200 at shade 0.55 becomes 110, then 108
    // to 111.
    auto channel = [&](int v, int bits) { return add(int(v * shade), int((h >> bits) & 3) - 2); };
    return Rgb{channel(c.r, 0), channel(c.g, 2), channel(c.b, 4)};
}

}  // namespace

const char* to_string(Texture texture) {
    switch (texture) {
        case Texture::Flat:
            return "flat";
        case Texture::Photo:
            return "photo";
        case Texture::Noise:
            return "noise";
    }
    return "?";
}

std::optional<Texture> texture_named(const std::string& name) {
    for (const Texture t : {Texture::Flat, Texture::Photo, Texture::Noise}) {
        if (name == to_string(t)) return t;
    }
    return std::nullopt;
}

namespace {

// A count of zero or less still yields one picture. Each painter captures its texture and variant
// by value, as it is used after this function has returned.
std::vector<testkit::Painter> pictures(Texture texture, int variants) {
    std::vector<testkit::Painter> out;
    for (int variant = 0; variant < std::max(1, variants); ++variant) {
        out.emplace_back([texture, variant](int x, int y) {
            const Rgb tile = tile_colour(x, y, variant);
            switch (texture) {
                case Texture::Photo:
                    return photo(tile, x, y);
                case Texture::Noise:
                    return grain(tile, x, y);
                case Texture::Flat:
                    break;
            }
            return tile;
        });
    }
    return out;
}

}  // namespace

RootPattern::RootPattern(Display* display, int width, int height, Texture texture, int variants)
    : m_width(width),
      m_height(height),
      m_background(display, width, height, pictures(texture, variants)) {}

// The reduced index is stored because colour_at works from it: with three variants, show(4) puts
// up variant 1 and colour_at answers for variant 1.
void RootPattern::show(int variant) {
    m_shown = variant % variants();
    m_background.show(std::size_t(m_shown));
}

// Returns the plain tile colour without shading or grain. With Photo and Noise the screen matches
// it only within 4 px of a tile centre, so compare at sample_points.
Rgb RootPattern::colour_at(Point at) const {
    return tile_colour(at.x, at.y, m_shown);
}

std::vector<Point> RootPattern::sample_points(Point rest) const {
    constexpr std::array<std::array<double, 2>, 6> fractions{{
        {0.15, 0.30},
        {0.85, 0.30},
        {0.35, 0.70},
        {0.65, 0.70},
        {0.15, 0.85},
        {0.85, 0.85},
    }};
    std::vector<Point> points;
    for (const auto& [fx, fy] : fractions) {
        // Rounds down to a whole tile and adds half of one, which lands on the tile's centre: at
        // height 1080, 0.30 gives 324, tile 3, so y = 336.
        Point p{int(fx * m_width) / tile * tile + tile / 2,
                int(fy * m_height) / tile * tile + tile / 2};
        if (std::abs(p.x - rest.x) < 2 * tile && std::abs(p.y - rest.y) < 2 * tile) {
            p.x += 3 * tile;
        }
        points.push_back(p);
    }
    return points;
}

}  // namespace glimra::bench
