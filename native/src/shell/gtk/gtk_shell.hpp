#pragma once
// The GTK 3 + WebKitGTK 4.1 shell.
#include <expected>
#include <memory>
#include <string>

#include "shell/shell.hpp"

namespace glimra::shell::gtk {

// Initialises GTK; fails when no display can be opened.
std::expected<std::unique_ptr<Shell>, std::string> make_gtk_shell(int argc, char** argv);

}  // namespace glimra::shell::gtk
