// SPDX-License-Identifier: MIT
#pragma once
// "Open with": the finished image handed to the desktop's default image program.
#include <cstdint>
#include <vector>

#include "app/output.hpp"

namespace glimra::app {

// Background task: writes the PNG to a private file of ours and opens it with the desktop's
// program for images. The overlay goes as after a copy; a failure brings it back.
CommandResult open_with(App& app, std::vector<std::uint8_t> png);

}  // namespace glimra::app
