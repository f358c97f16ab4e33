// SPDX-License-Identifier: MIT
#pragma once
// The files the program hands to other programs ("Open with"): private, named by the
// program, and removed when it ends; a crashed run's are removed at the next start.
#include <cstdint>
#include <expected>
#include <mutex>
#include <span>
#include <string>
#include <vector>

#include "platform/platform.hpp"

namespace glimra::app {

class HandoffFiles {
public:
    HandoffFiles() = default;
    // Removes every file written.
    ~HandoffFiles();
    HandoffFiles(const HandoffFiles&) = delete;
    HandoffFiles& operator=(const HandoffFiles&) = delete;

    // The files of ours left in the desktop's handoff folder. Only for the one running copy.
    static void remove_stale(platform::Desktop& desktop);
    // A new file of ours in the handoff folder holding `png`; its path. Any thread.
    std::expected<std::string, std::string> write(platform::Desktop& desktop,
                                                  std::span<const std::uint8_t> png);
    // Removes one of ours now (its program could not be started).
    void remove(const std::string& path);

private:
    std::mutex m_mutex;
    std::vector<std::string> m_paths;
};

}  // namespace glimra::app
