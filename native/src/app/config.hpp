// SPDX-License-Identifier: MIT
#pragma once
#include "shell/shell.hpp"

namespace glimra::app {

inline constexpr const char* overlay_label = "overlay";
// The overlay page's dim over the frozen image outside the selection.
inline constexpr shell::Tint overlay_dim{10, 14, 25, 0.48};

shell::AppConfig app_config();

}  // namespace glimra::app
