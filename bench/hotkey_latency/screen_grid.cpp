// SPDX-License-Identifier: MIT
#include "hotkey_latency/screen_grid.hpp"

#include <cstdlib>

namespace glimra::bench {

ScreenGrid::ScreenGrid(const char* display_name, int width, int height, int columns, int rows) {
    xcb_connection_t* c = xcb_connect(display_name, nullptr);
    if (xcb_connection_has_error(c)) {
        xcb_disconnect(c);
        return;
    }
    m_connection.reset(c);
    m_root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    for (int row = 0; row < rows; ++row) {
        for (int col = 0; col < columns; ++col) {
            m_points.push_back(
                Point{(2 * col + 1) * width / (2 * columns), (2 * row + 1) * height / (2 * rows)});
        }
    }
}

std::vector<Rgb> ScreenGrid::sample() {
    std::vector<Rgb> out;
    if (!m_connection) return out;
    xcb_connection_t* c = m_connection.get();
    std::vector<xcb_get_image_cookie_t> cookies;
    cookies.reserve(m_points.size());
    // The server between a grab and its end serves this connection alone: no other client's
    // request (a map, a paint) falls between two of the reads.
    xcb_grab_server(c);
    for (Point p : m_points) {
        cookies.push_back(xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, m_root, std::int16_t(p.x),
                                        std::int16_t(p.y), 1, 1, ~0U));
    }
    xcb_ungrab_server(c);
    xcb_flush(c);
    out.reserve(m_points.size());
    bool failed = false;
    for (auto cookie : cookies) {
        xcb_get_image_reply_t* reply = xcb_get_image_reply(c, cookie, nullptr);
        if (!reply || xcb_get_image_data_length(reply) < 4) {
            failed = true;
        } else {
            // A 24-bit TrueColor root: B, G, R, X in memory.
            const std::uint8_t* px = xcb_get_image_data(reply);
            out.push_back(Rgb{px[2], px[1], px[0]});
        }
        std::free(reply);
    }
    if (failed) out.clear();
    return out;
}

GridSeen classify_grid(const std::vector<Rgb>& now, const std::vector<Rgb>& bare,
                       const std::vector<Rgb>& dimmed) {
    if (now.empty() || now.size() != bare.size() || now.size() != dimmed.size()) {
        return GridSeen::Other;
    }
    std::size_t n_bare = 0, n_dimmed = 0;
    for (std::size_t i = 0; i < now.size(); ++i) {
        if (near(now[i], dimmed[i], 3)) {
            ++n_dimmed;
        } else if (near(now[i], bare[i], 3)) {
            ++n_bare;
        } else {
            return GridSeen::Other;
        }
    }
    if (n_dimmed == now.size()) return GridSeen::Dimmed;
    if (n_bare == now.size()) return GridSeen::Bare;
    return GridSeen::Mixed;
}

}  // namespace glimra::bench
