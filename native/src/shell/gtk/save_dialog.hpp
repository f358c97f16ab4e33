// SPDX-License-Identifier: MIT
#pragma once
// The native save dialog (GtkFileChooserNative). Main thread only.
#include <expected>
#include <optional>
#include <string>

#include "shell/shell.hpp"

namespace glimra::shell::gtk {

// The chosen path, nullopt for every answer other than accept.
std::expected<std::optional<std::string>, std::string> run_save_dialog(
    const SaveDialogOptions& options);

}  // namespace glimra::shell::gtk
