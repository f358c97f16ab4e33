// SPDX-License-Identifier: MIT
// Files handed to other programs are not made on Windows yet: nothing there opens them.
#include "platform/private_file.hpp"

namespace glimra::platform {

namespace {
constexpr const char* not_yet = "private files are not available on Windows yet";
}

std::expected<void, std::string> make_private_folder(const std::string&) {
    return std::unexpected(not_yet);
}

std::expected<void, CreateError> create_private_file(const std::string&,
                                                     std::span<const std::uint8_t>) {
    return std::unexpected(CreateError{not_yet});
}

void remove_files_in(const std::string&, const std::function<bool(std::string_view)>&) {}

}  // namespace glimra::platform
