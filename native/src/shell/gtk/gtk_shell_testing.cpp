// SPDX-License-Identifier: MIT
#include "shell/gtk/gtk_shell_testing.hpp"

#include "shell/gtk/gtk_shell_impl.hpp"

namespace glimra::shell::gtk::testing {

// Builds a shell around a test's own pages and reaches behind the Shell interface for the GTK
// objects and frame state of a labelled window. GTK is initialised before the shell is created,
// and a display that cannot be opened comes back as an error instead of ending the process. The
// caller owns the result as a plain Shell; the other functions cast it back to GtkShell and answer
// null or false, or do nothing, when it is another kind.
std::expected<std::unique_ptr<Shell>, std::string> make_shell(int argc, char** argv,
                                                              Options options) {
    if (!gtk_init_check(&argc, &argv)) {
        return std::unexpected("cannot open the display");
    }
    auto shell = GtkShell::create(
        WebHostOptions{AppPages(std::move(options.pages)), options.console_to_stdout,
                       std::move(options.web_extensions_dir)},
        make_web_engine);
    if (!shell) return std::unexpected(shell.error());
    return std::unique_ptr<Shell>(std::move(*shell));
}

namespace {

PageWindow* find(Shell& shell, std::string_view label) {
    auto* gtk = dynamic_cast<GtkShell*>(&shell);
    return gtk ? gtk->find(label) : nullptr;
}

}  // namespace

GtkWindow* window_of(Shell& shell, std::string_view label) {
    PageWindow* w = find(shell, label);
    return w ? w->window() : nullptr;
}

WebKitWebView* view_of(Shell& shell, std::string_view label) {
    PageWindow* w = find(shell, label);
    return w ? WEBKIT_WEB_VIEW(w->view()) : nullptr;
}

bool takes_frames(Shell& shell, std::string_view label) {
    PageWindow* w = find(shell, label);
    return w && w->takes_frames();
}

bool frames_by_segment(Shell& shell) {
    auto* gtk = dynamic_cast<GtkShell*>(&shell);
    return gtk && gtk->frames_by_segment();
}

void destroy_window(Shell& shell, std::string_view label) {
    if (auto* gtk = dynamic_cast<GtkShell*>(&shell)) gtk->destroy_window(label);
}

}  // namespace glimra::shell::gtk::testing
