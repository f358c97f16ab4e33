#pragma once
#include "shell/shell.hpp"

namespace glimra::app {

inline constexpr const char* overlay_label = "overlay";

shell::AppConfig app_config();

}  // namespace glimra::app
