// SPDX-License-Identifier: MIT
#include "platform/replace_file.hpp"

#include "platform/posix/draft_file.hpp"
#include "platform/private_file.hpp"

#include <cerrno>
#include <cstdio>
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

// Exclusive create beside the target with `mode` (the umask applies).
int create_beside(DraftFile& temp, const std::filesystem::path& target, mode_t mode = 0666) {
    const std::filesystem::path dir = target.has_parent_path() ? target.parent_path() : ".";
    std::random_device random;
    for (int attempt = 0; attempt < 64; ++attempt) {
        const auto name =
            "." + target.filename().string() + "." + std::to_string(random() & 0xFFFFFF) + ".tmp";
        const int error = temp.create((dir / name).string(), 0, mode);
        if (error != EEXIST) return error;
    }
    return EEXIST;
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

// A private file's mode is 0600 whatever the old one was; else the old one's is kept.
enum class Keep { OldMode, Private };

std::expected<void, std::string> replace(const std::string& path,
                                         std::span<const std::uint8_t> bytes,
                                         const AfterChunk& after_chunk, Keep keep) {
    DraftFile temp;
    if (int error = create_beside(temp, path, keep == Keep::Private ? 0600 : 0666)) {
        return std::unexpected(system_message(error));
    }
    struct stat old {};
    if (keep == Keep::OldMode && ::lstat(path.c_str(), &old) == 0 && S_ISREG(old.st_mode)) {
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
    temp.keep();
    sync_folder(path);
    return {};
}

}  // namespace

std::expected<void, std::string> replace_file(const std::string& path,
                                              std::span<const std::uint8_t> bytes,
                                              const AfterChunk& after_chunk) {
    return replace(path, bytes, after_chunk, Keep::OldMode);
}

std::expected<void, std::string> replace_private_file(const std::string& folder,
                                                      const std::string& name,
                                                      std::span<const std::uint8_t> bytes) {
    if (auto made = make_private_folder(folder); !made) {
        return made;
    }
    return replace((std::filesystem::path(folder) / name).string(), bytes, {}, Keep::Private);
}

std::expected<bool, std::string> create_new_file(const std::string& path,
                                                 std::span<const std::uint8_t> bytes) {
    DraftFile temp;
    if (int error = create_beside(temp, path)) return std::unexpected(system_message(error));
    if (int error = write_all(temp.fd(), bytes)) return std::unexpected(system_message(error));
    if (::fsync(temp.fd()) != 0 || temp.close() != 0) {
        return std::unexpected(system_message(errno));
    }
    // The complete file takes the name only if nobody has it: a rename that refuses to
    // replace, or a hard link where the file system has no such rename.
    int rc = ::renameat2(AT_FDCWD, temp.path().c_str(), AT_FDCWD, path.c_str(), RENAME_NOREPLACE);
    if (rc != 0 && (errno == EINVAL || errno == ENOSYS)) {
        rc = ::link(temp.path().c_str(), path.c_str());
        // The draft goes when `temp` does; the link is the file.
        if (rc == 0) {
            sync_folder(path);
            return true;
        }
    } else if (rc == 0) {
        temp.keep();
        sync_folder(path);
        return true;
    }
    if (errno == EEXIST) return false;
    return std::unexpected(system_message(errno));
}

}  // namespace glimra::platform
