// SPDX-License-Identifier: MIT
#pragma once
// A known, high-contrast picture on the root window, so that a frozen and dimmed copy of the
// screen can be told apart from the live screen and from black. It stays while the object lives.
// Variants shift every tile to another colour, so a capture of one variant cannot pass for a
// capture of the next: a program that shows its previous frozen image is caught.
#include <X11/Xlib.h>

#include <optional>
#include <string>
#include <vector>

#include "display.hpp"

namespace glimra::bench {

// Flat tiles compress to almost nothing in a PNG; Noise adds strong grain (flat only around the
// tile centres, where the samples are) so that PNG encoding and transfer cost what a busy screen
// costs; Photo shades each tile smoothly under a faint grain, as a photograph looks to a PNG
// encoder (its filters predict much of it, and zlib works hardest on it).
enum class Texture { Flat, Photo, Noise };

class RootPattern {
public:
    // Variant 0 is on the root when the constructor returns.
    RootPattern(Display* display, int width, int height, Texture texture = Texture::Flat,
                int variants = 1);
    RootPattern(const RootPattern&) = delete;
    RootPattern& operator=(const RootPattern&) = delete;

    // Puts a variant (taken modulo their number) on the root; returns once the server has it.
    void show(int variant);
    [[nodiscard]] int variants() const { return int(m_background.count()); }
    [[nodiscard]] int shown() const { return m_shown; }
    // The colour the shown variant has at a point.
    [[nodiscard]] Rgb colour_at(Point at) const;
    // Tile centres spread over the screen, clear of the top bar area, the middle of the screen
    // and `rest` (where the pointer waits).
    [[nodiscard]] std::vector<Point> sample_points(Point rest) const;

    static constexpr int tile = 96;

private:
    int m_width;
    int m_height;
    testkit::RootBackground m_background;
    int m_shown = 0;
};

const char* to_string(Texture texture);
std::optional<Texture> texture_named(const std::string& name);

}  // namespace glimra::bench
