// SPDX-License-Identifier: MIT
#include "testkit/x11_shm_floor.hpp"

namespace glimra::testkit {

// Copies one fixed rectangle of the root window into a shared-memory image that is made once and
// overwritten by each grab. Xlib work runs under the connection's lock, and the connection must
// outlive the object.
std::expected<ShmFloor, std::string> ShmFloor::create(platform::x11::X11Connection& connection,
                                                      int x, int y, unsigned width,
                                                      unsigned height) {
    auto lock = connection.lock();
    if (!XShmQueryExtension(connection.display())) {
        return std::unexpected(std::string("the server has no MIT-SHM"));
    }
    auto segment = platform::x11::ShmImage::create(connection, width, height);
    if (!segment) return std::unexpected(segment.error());
    return ShmFloor(connection, x, y, std::move(*segment));
}

ShmFloor::~ShmFloor() {
    if (!m_segment) return;  // moved from
    auto lock = m_connection->lock();
    // Released here while the lock is held; member destruction would come after the lock is gone.
    m_segment.reset();
}

std::expected<void, std::string> ShmFloor::grab() {
    auto lock = m_connection->lock();
    // Drops an earlier request's error, which would otherwise be reported as this grab's.
    m_connection->clear_error();
    const Bool ok = XShmGetImage(m_connection->display(), m_connection->root(), &m_segment->image(),
                                 m_x, m_y, AllPlanes);
    if (const auto error = m_connection->take_error()) {
        return std::unexpected(m_connection->error_text(*error));
    }
    if (!ok) return std::unexpected(std::string("XShmGetImage failed"));
    return {};
}

}  // namespace glimra::testkit
