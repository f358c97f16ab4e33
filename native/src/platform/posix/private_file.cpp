// SPDX-License-Identifier: MIT
#include "platform/private_file.hpp"

#include "platform/posix/draft_file.hpp"

#include <cerrno>
#include <filesystem>
#include <system_error>
#include <utility>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace glimra::platform {

namespace {

// Makes a folder for this user alone, writes new files and clears them out again.
// create_private_file does not look at the folder, so make_private_folder has to succeed first for
// the folder's rules to hold. System errors travel as errno values and become text here.
std::string system_message(int error) {
    return std::system_category().message(error);
}

}  // namespace

std::expected<void, std::string> make_private_folder(const std::string& folder) {
    const std::filesystem::path path(folder);
    std::error_code ignored;
    // Errors are dropped because a parent still missing makes the mkdir below fail, and that one
    // is reported.
    if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path(), ignored);
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
        return std::unexpected(folder + ": " + system_message(errno));
    }
    struct stat st {};
    // lstat looks at a link itself, so a link to a folder fails the S_ISDIR test.
    if (::lstat(folder.c_str(), &st) != 0) {
        return std::unexpected(folder + ": " + system_message(errno));
    }
    if (!S_ISDIR(st.st_mode) || st.st_uid != ::geteuid()) {
        return std::unexpected(folder + ": not a folder of this user's own");
    }
    // chmod follows links, hence only after type and owner are settled. Mode 0755 & 077 gives 055
    // and is narrowed; 0700 gives 0 and is left.
    if ((st.st_mode & 077) != 0 && ::chmod(folder.c_str(), 0700) != 0) {
        return std::unexpected(folder + ": " + system_message(errno));
    }
    return {};
}

std::expected<void, CreateError> create_private_file(const std::string& path,
                                                     std::span<const std::uint8_t> bytes) {
    // Early returns after a successful create unlink the file. When create fails, the draft holds
    // no path, so a file already there is untouched.
    DraftFile file;
    // Never through a link, never over a file that is there.
    if (const int error = file.create(path, O_NOFOLLOW, 0600)) {
        return std::unexpected(CreateError{system_message(error), error == EEXIST});
    }
    if (const int error = write_all(file.fd(), bytes)) {
        return std::unexpected(CreateError{system_message(error)});
    }
    if (::fsync(file.fd()) != 0) {
        return std::unexpected(CreateError{system_message(errno)});
    }
    // A write error may surface only at close, so it is checked before the file is kept.
    if (const int error = file.close()) {
        return std::unexpected(CreateError{system_message(error)});
    }
    file.keep();
    return {};
}

void remove_files_in(const std::string& folder,
                     const std::function<bool(std::string_view name)>& ours) {
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) return;
    const int dir_fd = ::dirfd(dir);
    while (const dirent* entry = ::readdir(dir)) {
        const std::string_view name = entry->d_name;
        // `name` points into the directory entry: `ours` may use it only during the call.
        if (name == "." || name == ".." || !ours(name)) continue;
        struct stat st {};
        if (::fstatat(dir_fd, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 ||
            S_ISDIR(st.st_mode)) {
            continue;
        }
        (void)::unlinkat(dir_fd, entry->d_name, 0);
    }
    ::closedir(dir);
}

}  // namespace glimra::platform
