// SPDX-License-Identifier: MIT
#pragma once
// The bare server-side cost of a grab, to tell it from the pixel conversion that follows it:
// XShmGetImage into the program's own segment, with X errors trapped as the program does.
#include <X11/Xlib.h>

#include <expected>
#include <memory>
#include <string>

#include "platform/x11/shm_image.hpp"
#include "platform/x11/x11_connection.hpp"

namespace glimra::testkit {

class ShmFloor {
public:
    static std::expected<ShmFloor, std::string> create(platform::x11::X11Connection& connection,
                                                       int x, int y, unsigned width,
                                                       unsigned height);
    ~ShmFloor();
    ShmFloor(ShmFloor&&) = default;

    // One XShmGetImage of the rectangle; the server's error, if any.
    std::expected<void, std::string> grab();
    [[nodiscard]] const XImage& image() const { return m_segment->image(); }

private:
    ShmFloor(platform::x11::X11Connection& connection, int x, int y,
             std::unique_ptr<platform::x11::ShmImage> segment)
        : m_connection(&connection), m_x(x), m_y(y), m_segment(std::move(segment)) {}

    platform::x11::X11Connection* m_connection;
    int m_x, m_y;
    std::unique_ptr<platform::x11::ShmImage> m_segment;
};

}  // namespace glimra::testkit
