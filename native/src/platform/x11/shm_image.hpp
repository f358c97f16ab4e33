// SPDX-License-Identifier: MIT
#pragma once
// An XImage in a shared-memory segment that the server fills with XShmGetImage.
#include <X11/Xlib.h>
#include <X11/extensions/XShm.h>

#include <cstdint>
#include <expected>
#include <memory>
#include <string>

#include "platform/x11/x11_connection.hpp"

namespace glimra::platform::x11 {

class ShmImage {
public:
    // Call with the connection locked. The segment is marked for removal as soon as the server
    // has attached it, so it cannot outlive both processes.
    static std::expected<std::unique_ptr<ShmImage>, std::string> create(X11Connection& connection,
                                                                        unsigned width,
                                                                        unsigned height);
    // With the connection locked (or no other user left).
    ~ShmImage();
    ShmImage(const ShmImage&) = delete;
    ShmImage& operator=(const ShmImage&) = delete;

    [[nodiscard]] XImage& image() { return *m_image; }
    // The segment's memory, which outlives the server's attachment for as long as anyone
    // holds it: frames keep the rows the server wrote while the segment serves other grabs
    // no more. Held (`held`) while anyone but this image has it.
    [[nodiscard]] std::shared_ptr<const std::uint8_t> rows() const;
    [[nodiscard]] bool held() const { return m_memory.use_count() > 1; }
    [[nodiscard]] int shmid() const { return m_info.shmid; }
    [[nodiscard]] unsigned width() const { return static_cast<unsigned>(m_image->width); }
    [[nodiscard]] unsigned height() const { return static_cast<unsigned>(m_image->height); }

private:
    explicit ShmImage(Display* display) : m_display(display) {}

    Display* m_display;
    std::shared_ptr<void> m_memory;  // shmdt once the last holder lets go, on any thread
    XImage* m_image = nullptr;
    XShmSegmentInfo m_info{};
    bool m_attached = false;
};

}  // namespace glimra::platform::x11
