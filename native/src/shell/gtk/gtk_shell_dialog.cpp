// SPDX-License-Identifier: MIT
// The save dialog, which runs on the main thread while the asking worker waits.
#include "shell/gtk/gtk_shell_impl.hpp"
#include "shell/gtk/save_dialog.hpp"

namespace glimra::shell::gtk {

std::expected<std::optional<std::string>, std::string> GtkShell::save_dialog(
    const SaveDialogOptions& options) {
    std::expected<std::optional<std::string>, std::string> answer;
    auto shown = run_on_main_and_wait(*this, [&] { answer = m_save_chooser.run(options); });
    if (!shown) return std::unexpected(shown.error());
    return answer;
}

}  // namespace glimra::shell::gtk
