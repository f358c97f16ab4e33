#include "shell/gtk/frame_memfd.hpp"

#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

#include "core/pixel_format.hpp"
#include "shell/gtk/frame_message.hpp"

namespace glimra::shell::gtk {

namespace {

std::string errno_text(const char* what) {
    return std::string(what) + ": " + std::strerror(errno);
}

// Owns a descriptor until it is handed on.
struct Fd {
    int fd = -1;
    ~Fd() {
        if (fd >= 0) ::close(fd);
    }
    int release() { return std::exchange(fd, -1); }
};

}  // namespace

std::expected<int, std::string> rgba_memfd(const core::BgrxFrame& frame) {
    if (!frame.valid() || frame.size() == 0) return std::unexpected("no frame");
    Fd file{::memfd_create("glimra-frame", MFD_CLOEXEC | MFD_ALLOW_SEALING)};
    if (file.fd < 0) return std::unexpected(errno_text("memfd_create"));
    const auto size = frame.size();
    if (::ftruncate(file.fd, static_cast<off_t>(size)) != 0) {
        return std::unexpected(errno_text("ftruncate"));
    }
    // MAP_POPULATE: the pages are made in one go rather than faulted in one by one.
    void* data =
        ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_POPULATE, file.fd, 0);
    if (data == MAP_FAILED) return std::unexpected(errno_text("mmap"));
    core::bgra_to_rgba(frame.pixels(), std::span(static_cast<std::uint8_t*>(data), size),
                       core::AlphaRule::Opaque);
    ::munmap(data, size);
    // The receiver maps it for as long as the page holds it: it must never change or shrink.
    if (::fcntl(file.fd, F_ADD_SEALS, frame_message::required_seals) != 0) {
        return std::unexpected(errno_text("F_ADD_SEALS"));
    }
    return file.release();
}

}  // namespace glimra::shell::gtk
