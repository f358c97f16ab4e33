// SPDX-License-Identifier: MIT
#pragma once
// The GTK 3 + WebKitGTK 4.1 shell.
#include <expected>
#include <memory>
#include <string>

#include "core/command_line.hpp"
#include "shell/shell.hpp"

namespace glimra::shell::gtk {

// Initialises GTK on the desktop's own backend (X11 or Wayland, not Auto); fails when that
// display cannot be opened.
std::expected<std::unique_ptr<Shell>, std::string> make_gtk_shell(int argc, char** argv,
                                                                  core::DesktopKind desktop);

}  // namespace glimra::shell::gtk
