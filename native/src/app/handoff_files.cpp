// SPDX-License-Identifier: MIT
#include "app/handoff_files.hpp"

#include <algorithm>
#include <cstdio>

#include "app/output.hpp"
#include "core/save_name.hpp"
#include "platform/private_file.hpp"

namespace glimra::app {

namespace {

// Tries of a name for one second's files before giving up.
constexpr unsigned most_tries = 100;

// Writes images for other programs under numbered names in the desktop's handoff folder and
// remembers each path in a list guarded by a mutex. That list decides what remove and the
// destructor may delete. remove_stale has to go by the file name instead, because a new run has no
// list of an earlier run's files.
bool is_ours(std::string_view name) {
    return core::is_numbered_file_name(core::region_prefix, name);
}

}  // namespace

HandoffFiles::~HandoffFiles() {
    std::lock_guard lock(m_mutex);
    for (const auto& path : m_paths) {
        (void)std::remove(path.c_str());
    }
}

void HandoffFiles::remove_stale(platform::Desktop& desktop) {
    if (const auto folder = desktop.handoff_folder()) {
        platform::remove_files_in(*folder, is_ours);
    }
}

std::expected<std::string, std::string> HandoffFiles::write(platform::Desktop& desktop,
                                                            std::span<const std::uint8_t> png) {
    const auto folder = desktop.handoff_folder();
    if (!folder) {
        return std::unexpected("no private folder to put the image in");
    }
    if (auto made = platform::make_private_folder(*folder); !made) {
        return std::unexpected(made.error());
    }
    const std::tm now = local_now();
    for (unsigned n = 1; n <= most_tries; ++n) {
        const std::string path =
            *folder + "/" + core::numbered_file_name(core::region_prefix, now, n);
        auto created = platform::create_private_file(path, png);
        if (created) {
            // The lock covers the list and not the file creation, so threads do not hold each
            // other up while writing.
            std::lock_guard lock(m_mutex);
            m_paths.push_back(path);
            return path;
        }
        // Only a taken name is worth another number. Any other error ends the search at once with
        // its own message.
        if (!created.error().exists) {
            return std::unexpected(path + ": " + created.error().message);
        }
    }
    return std::unexpected("no free name for the image in " + *folder);
}

void HandoffFiles::remove(const std::string& path) {
    std::lock_guard lock(m_mutex);
    const auto it = std::find(m_paths.begin(), m_paths.end(), path);
    // A path that is not in the list is ignored, so this call deletes nothing that write did not
    // create.
    if (it == m_paths.end()) return;
    (void)std::remove(path.c_str());
    m_paths.erase(it);
}

}  // namespace glimra::app
