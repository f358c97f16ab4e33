// SPDX-License-Identifier: MIT
#pragma once
// Writing a file so that its old contents stay whole until the new ones are complete.
// Each backend supplies it (posix/ for X11 and the fake desktop).
#include <cstddef>
#include <cstdint>
#include <expected>
#include <functional>
#include <span>
#include <string>

namespace glimra::platform {

// Runs after each chunk reaches the temporary file: lets a test hold or end a write midway.
using AfterChunk = std::function<void(std::size_t written)>;

// Writes `bytes` to a new file beside `path`, flushes it to the disk and renames it over
// `path`. A link at `path` is replaced, not followed; an existing file keeps its permissions.
// On failure `path` is as it was, the temporary is gone, and the error is the system's text.
std::expected<void, std::string> replace_file(const std::string& path,
                                              std::span<const std::uint8_t> bytes,
                                              const AfterChunk& after_chunk = {});

// Writes `bytes` to a new file at `path`, complete before it appears there and never over an
// existing one: false when the name is taken (nothing written), an error text otherwise.
std::expected<bool, std::string> create_new_file(const std::string& path,
                                                 std::span<const std::uint8_t> bytes);

// `name` in `folder` replaced as replace_file does, but readable by this user alone: the new
// file has mode 0600 whatever the old one had, in a folder made or checked as
// make_private_folder does (a link, a non-folder or someone else's is refused). On Windows
// the per-user folder's own access rules apply.
std::expected<void, std::string> replace_private_file(const std::string& folder,
                                                      const std::string& name,
                                                      std::span<const std::uint8_t> bytes);

}  // namespace glimra::platform
