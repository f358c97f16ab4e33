#include "platform/replace_file.hpp"

#include <cerrno>
#include <filesystem>
#include <random>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace glimra::platform {

namespace {

std::string system_message(int error) {
    return std::system_category().message(error);
}

class TempFile {
public:
    TempFile() = default;
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;
    // Removed unless committed, whatever path left the write.
    ~TempFile() {
        close();
        if (!m_path.empty()) ::unlink(m_path.c_str());
    }

    // Exclusive create with the mode of a normal file (the umask applies).
    int create_beside(const std::filesystem::path& target) {
        const std::filesystem::path dir = target.has_parent_path() ? target.parent_path() : ".";
        std::random_device random;
        for (int attempt = 0; attempt < 64; ++attempt) {
            const auto name = "." + target.filename().string() + "." +
                              std::to_string(random() & 0xFFFFFF) + ".tmp";
            const std::string candidate = (dir / name).string();
            m_fd = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
            if (m_fd >= 0) {
                m_path = candidate;
                return 0;
            }
            if (errno != EEXIST) return errno;
        }
        return EEXIST;
    }
    [[nodiscard]] int fd() const { return m_fd; }
    [[nodiscard]] const std::string& path() const { return m_path; }
    int close() {
        const int rc = m_fd >= 0 ? ::close(m_fd) : 0;
        m_fd = -1;
        return rc;
    }
    void committed() { m_path.clear(); }

private:
    int m_fd = -1;
    std::string m_path;
};

int write_all(int fd, std::span<const std::uint8_t> bytes, const AfterChunk& after_chunk) {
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

// The rename itself reaches the disk only when the folder is flushed; failing that is no
// reason to call a complete file lost.
void sync_folder(const std::string& target) {
    const std::filesystem::path p(target);
    const std::string dir = p.has_parent_path() ? p.parent_path().string() : ".";
    const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        (void)::fsync(fd);
        ::close(fd);
    }
}

}  // namespace

std::expected<void, std::string> replace_file(const std::string& path,
                                              std::span<const std::uint8_t> bytes,
                                              const AfterChunk& after_chunk) {
    TempFile temp;
    if (int error = temp.create_beside(path)) return std::unexpected(system_message(error));
    struct stat old {};
    if (::lstat(path.c_str(), &old) == 0 && S_ISREG(old.st_mode)) {
        (void)::fchmod(temp.fd(), old.st_mode & 07777);
    }
    if (int error = write_all(temp.fd(), bytes, after_chunk)) {
        return std::unexpected(system_message(error));
    }
    if (::fsync(temp.fd()) != 0 || temp.close() != 0) {
        return std::unexpected(system_message(errno));
    }
    if (::rename(temp.path().c_str(), path.c_str()) != 0) {
        return std::unexpected(system_message(errno));
    }
    temp.committed();
    sync_folder(path);
    return {};
}

}  // namespace glimra::platform
