// SPDX-License-Identifier: MIT
#include "platform/x11/shm_image.hpp"

#include <X11/Xutil.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <cerrno>
#include <cstring>

namespace glimra::platform::x11 {

std::expected<std::unique_ptr<ShmImage>, std::string> ShmImage::create(X11Connection& connection,
                                                                       unsigned width,
                                                                       unsigned height) {
    Display* display = connection.display();
    const int screen = DefaultScreen(display);
    std::unique_ptr<ShmImage> shm(new ShmImage(display));
    // The image keeps a pointer to the segment info, so it must be the member, not a local.
    shm->m_image = XShmCreateImage(display, DefaultVisual(display, screen),
                                   static_cast<unsigned>(DefaultDepth(display, screen)), ZPixmap,
                                   nullptr, &shm->m_info, width, height);
    if (!shm->m_image) return std::unexpected("XShmCreateImage failed");
    XImage* image = shm->m_image;
    const std::size_t size = static_cast<std::size_t>(image->bytes_per_line) * height;
    shm->m_info.shmid = shmget(IPC_PRIVATE, size, IPC_CREAT | 0600);
    if (shm->m_info.shmid < 0) {
        return std::unexpected(std::string("shmget failed: ") + std::strerror(errno));
    }
    void* address = shmat(shm->m_info.shmid, nullptr, 0);
    if (address == reinterpret_cast<void*>(-1)) {
        const int error = errno;
        shmctl(shm->m_info.shmid, IPC_RMID, nullptr);
        return std::unexpected(std::string("shmat failed: ") + std::strerror(error));
    }
    shm->m_memory = std::shared_ptr<void>(address, [](void* mapped) { shmdt(mapped); });
    shm->m_info.shmaddr = image->data = static_cast<char*>(address);
    shm->m_info.readOnly = False;
    connection.clear_error();
    XShmAttach(display, &shm->m_info);
    const auto error = connection.synced_error();
    shmctl(shm->m_info.shmid, IPC_RMID, nullptr);
    if (error) {
        // A server on another machine cannot see our memory.
        return std::unexpected("XShmAttach failed: " + connection.error_text(*error));
    }
    shm->m_attached = true;
    return shm;
}

std::shared_ptr<const std::uint8_t> ShmImage::rows() const {
    return {m_memory, reinterpret_cast<const std::uint8_t*>(m_image->data)};
}

ShmImage::~ShmImage() {
    // The server lets its side go; ours goes with the last frame that holds it.
    if (m_attached) XShmDetach(m_display, &m_info);
    if (m_image) {
        // The pixels belonged to the segment, not to Xlib's allocator.
        m_image->data = nullptr;
        XDestroyImage(m_image);
    }
}

}  // namespace glimra::platform::x11
