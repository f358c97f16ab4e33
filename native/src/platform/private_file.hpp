// SPDX-License-Identifier: MIT
#pragma once
// Files of the program's own that it hands to other programs (an image opened in the
// desktop's viewer): in a folder only this user may enter, each made new with mode 0600 and
// never through a link. Each backend supplies them (posix/ for X11 and the fake desktop).
#include <cstdint>
#include <expected>
#include <functional>
#include <span>
#include <string>
#include <string_view>

namespace glimra::platform {

// Makes `folder` with its parents when missing (mode 0700). A folder that is a link, not a
// folder or someone else's is refused; one of ours open to others is closed to them.
std::expected<void, std::string> make_private_folder(const std::string& folder);

struct CreateError {
    std::string message;  // the system's text
    bool exists = false;  // the name is taken: try another
};

// Creates `path`, which must not exist yet, with mode 0600 and writes all of `bytes` to it,
// flushed. On failure no file of ours is left at `path`.
std::expected<void, CreateError> create_private_file(const std::string& path,
                                                     std::span<const std::uint8_t> bytes);

// Removes the files right inside `folder` whose names `ours` accepts (a link goes, not what
// it points to). Failures are ignored.
void remove_files_in(const std::string& folder,
                     const std::function<bool(std::string_view name)>& ours);

}  // namespace glimra::platform
