// SPDX-License-Identifier: MIT
#include "shell/gtk/frame_memfd.hpp"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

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

std::expected<int, std::string> frame_memfd(const core::BgrxFrame& frame) {
    if (!frame.valid() || frame.size() == 0) return std::unexpected("no frame");
    Fd file{::memfd_create("glimra-frame", MFD_CLOEXEC | MFD_ALLOW_SEALING)};
    if (file.fd < 0) return std::unexpected(errno_text("memfd_create"));
    // Written, not mapped: the kernel copies the rows into the file's pages as it makes them,
    // with no zeroing first and no page tables to build and tear down here (mapping, filling
    // and unmapping cost about three times the copy at 4K).
    const auto rows = frame.pixels();
    std::size_t done = 0;
    while (done < rows.size()) {
        const ssize_t n =
            ::pwrite(file.fd, rows.data() + done, rows.size() - done, static_cast<off_t>(done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return std::unexpected(errno_text("write"));
        done += static_cast<std::size_t>(n);
    }
    // The receiver maps it for as long as it copies: it must never change or shrink.
    if (::fcntl(file.fd, F_ADD_SEALS, frame_message::required_seals) != 0) {
        return std::unexpected(errno_text("F_ADD_SEALS"));
    }
    return file.release();
}

}  // namespace glimra::shell::gtk
