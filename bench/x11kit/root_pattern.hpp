#pragma once
// A known, high-contrast picture on the root window, so that a frozen and dimmed copy of the
// screen can be told apart from the live screen and from black. It stays while the object lives.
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
    RootPattern(Display* display, int width, int height, Texture texture = Texture::Flat);
    RootPattern(const RootPattern&) = delete;
    RootPattern& operator=(const RootPattern&) = delete;

    // The colour the pattern has at a point.
    [[nodiscard]] Rgb colour_at(Point at) const;
    // Tile centres spread over the screen, clear of the top bar area, the middle of the screen
    // and `rest` (where the pointer waits).
    [[nodiscard]] std::vector<Point> sample_points(Point rest) const;

    static constexpr int tile = 96;

private:
    int m_width;
    int m_height;
    testkit::RootBackground m_background;
};

const char* to_string(Texture texture);
std::optional<Texture> texture_named(const std::string& name);

}  // namespace glimra::bench
