// SPDX-License-Identifier: MIT
#pragma once
// What the atomic save and the private hand-over files share: a file being written that goes
// again unless it was kept, and a write that survives short writes and signals.

#include <fcntl.h>
#include <sys/types.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>

namespace glimra::platform {

class DraftFile {
public:
    DraftFile() = default;
    DraftFile(const DraftFile&) = delete;
    DraftFile& operator=(const DraftFile&) = delete;
    // Removed unless kept, whatever path left the write.
    ~DraftFile() {
        close();
        if (!m_path.empty()) ::unlink(m_path.c_str());
    }
    // Exclusive create: 0 or the errno.
    int create(const std::string& path, int extra_flags, mode_t mode) {
        m_fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | extra_flags, mode);
        if (m_fd < 0) return errno;
        m_path = path;
        return 0;
    }
    [[nodiscard]] int fd() const { return m_fd; }
    [[nodiscard]] const std::string& path() const { return m_path; }
    // 0 or the errno.
    int close() {
        const int rc = m_fd >= 0 ? ::close(m_fd) : 0;
        m_fd = -1;
        return rc == 0 ? 0 : errno;
    }
    void keep() { m_path.clear(); }

private:
    int m_fd = -1;
    std::string m_path;
};

// 0 or the errno; `after_chunk` hears the bytes written so far after each 1 MB piece.
inline int write_all(int fd, std::span<const std::uint8_t> bytes,
                     const std::function<void(std::size_t written)>& after_chunk = {}) {
    constexpr std::size_t chunk = std::size_t{1} << 20;
    std::size_t done = 0;
    while (done < bytes.size()) {
        const std::size_t want = std::min(chunk, bytes.size() - done);
        const ssize_t n = ::write(fd, bytes.data() + done, want);
        if (n < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        done += static_cast<std::size_t>(n);
        if (after_chunk) after_chunk(done);
    }
    return 0;
}

}  // namespace glimra::platform
