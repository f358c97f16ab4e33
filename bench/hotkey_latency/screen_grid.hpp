// SPDX-License-Identifier: MIT
#pragma once
// Points spread over the whole screen, read in one go: a connection of its own (XCB) grabs the
// server and sends a 1 x 1 GetImage of the root for every point before it waits for the first
// answer, so the server answers them one after the other with nothing in between, in well
// under a millisecond: a sample is one moment of the whole screen.
#include <xcb/xcb.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "x11kit/display.hpp"

namespace glimra::bench {

class ScreenGrid {
public:
    // `columns` x `rows` points, each at the middle of its cell of the screen.
    ScreenGrid(const char* display_name, int width, int height, int columns, int rows);
    [[nodiscard]] bool ok() const { return m_connection != nullptr; }
    [[nodiscard]] const std::vector<Point>& points() const { return m_points; }
    // Every point now, in the order of `points()`; empty when a read fails.
    std::vector<Rgb> sample();

private:
    struct Close {
        void operator()(xcb_connection_t* c) const { xcb_disconnect(c); }
    };
    std::unique_ptr<xcb_connection_t, Close> m_connection;
    xcb_window_t m_root = 0;
    std::vector<Point> m_points;
};

// What a whole-screen sample shows against the bare screen and its dimmed copy.
enum class GridSeen {
    Bare,    // every point as before the request
    Dimmed,  // every point the dimmed frozen image
    Mixed,   // some points bare, the others dimmed: the image reached part of the screen
    Other,   // a point that is neither: a blank, grey, stale or wrong frame
};
GridSeen classify_grid(const std::vector<Rgb>& now, const std::vector<Rgb>& bare,
                       const std::vector<Rgb>& dimmed);

}  // namespace glimra::bench
