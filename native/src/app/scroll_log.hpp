#pragma once
#include <string>

#include "platform/platform.hpp"

namespace glimra::app {

// Full path of "scroll-log.txt" in the per-user "Glimra" folder, creating the folder.
std::string scroll_log_path(platform::Desktop& desktop);

}  // namespace glimra::app
