// SPDX-License-Identifier: MIT
#pragma once
#include <span>
#include <string>

#include "platform/platform.hpp"

namespace glimra::app {

// Full path of "scroll-log.txt" in the per-user "Glimra" folder, creating the folder.
std::string scroll_log_path(platform::Desktop& desktop);

// Replaces the file with `lines`, LF-joined. Failures are ignored: the log never decides a
// capture's outcome.
void write_scroll_log(platform::Desktop& desktop, std::span<const std::string> lines);

}  // namespace glimra::app
