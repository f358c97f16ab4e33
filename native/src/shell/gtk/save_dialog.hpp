// SPDX-License-Identifier: MIT
#pragma once
// The native save dialog (GtkFileChooserNative). Main thread only.
#include <expected>
#include <optional>
#include <string>

#include <gtk/gtk.h>

#include "shell/gtk/gobject_ptr.hpp"
#include "shell/shell.hpp"

namespace glimra::shell::gtk {

// One chooser for the program's life, shown again for every save. GTK's chooser arms a
// 150 ms timer whenever its name field changes and removes it only when the chooser is
// finalised, not when it is destroyed: destroyed right after a quick cancel, while one of
// its own folder look-ups still holds it, the timer fired on a chooser whose file list was
// gone (six Gtk-CRITICAL lines). A chooser that is only ever hidden has nothing gone.
class SaveChooser {
public:
    // The chosen path, nullopt for every answer other than accept.
    std::expected<std::optional<std::string>, std::string> run(const SaveDialogOptions& options);

    // The chooser's own window while it is made; null before the first run.
    [[nodiscard]] GtkFileChooserNative* native() const { return m_dialog.get(); }

private:
    std::expected<std::optional<std::string>, std::string> choose_path(
        const SaveDialogOptions& options);

    GObjectPtr<GtkFileChooserNative> m_dialog;
};

}  // namespace glimra::shell::gtk
