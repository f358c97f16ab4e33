// SPDX-License-Identifier: MIT
#include "shell/gtk/save_dialog.hpp"

#include <gtk/gtk.h>

#include <cctype>

#include "core/image_format.hpp"
#include "core/save_name.hpp"

namespace glimra::shell::gtk {

namespace {

// "png" -> "*.[pP][nN][gG]": GTK 3 patterns are case-sensitive, file names from cameras and
// other systems often are not lower case.
std::string any_case_pattern(const std::string& extension) {
    std::string pattern = "*.";
    for (unsigned char c : extension) {
        if (std::isalpha(c)) {
            pattern += '[';
            pattern += static_cast<char>(std::tolower(c));
            pattern += static_cast<char>(std::toupper(c));
            pattern += ']';
        } else {
            pattern += static_cast<char>(c);
        }
    }
    return pattern;
}

void add_filter(GtkFileChooser* chooser, const SaveDialogOptions& options) {
    if (options.filter_extension.empty()) {
        return;
    }
    GtkFileFilter* filter = gtk_file_filter_new();  // floating: the chooser takes it
    gtk_file_filter_set_name(filter, options.filter_name.c_str());
    gtk_file_filter_add_pattern(filter, any_case_pattern(options.filter_extension).c_str());
    gtk_file_chooser_add_filter(chooser, filter);
}

// The filter of this round only: the chooser keeps what earlier rounds added.
void set_filter(GtkFileChooser* chooser, const SaveDialogOptions& options) {
    GSList* old = gtk_file_chooser_list_filters(chooser);
    for (GSList* l = old; l != nullptr; l = l->next) {
        gtk_file_chooser_remove_filter(chooser, GTK_FILE_FILTER(l->data));
    }
    g_slist_free(old);
    add_filter(chooser, options);
}

// The chooser's own question, for a name it never saw: the extension was added after it.
bool confirm_replace(const std::string& path) {
    g_autofree gchar* name = g_path_get_basename(path.c_str());
    g_autofree gchar* folder = g_path_get_dirname(path.c_str());
    g_autofree gchar* folder_name = g_path_get_basename(folder);
    GtkWidget* question = gtk_message_dialog_new(
        nullptr, GTK_DIALOG_MODAL, GTK_MESSAGE_QUESTION, GTK_BUTTONS_NONE,
        "A file named \u201c%s\u201d already exists. Do you want to replace it?", name);
    gtk_message_dialog_format_secondary_text(
        GTK_MESSAGE_DIALOG(question),
        "The file already exists in \u201c%s\u201d. Replacing it will overwrite its contents.",
        folder_name);
    gtk_dialog_add_buttons(GTK_DIALOG(question), "_Cancel", GTK_RESPONSE_CANCEL, "_Replace",
                           GTK_RESPONSE_ACCEPT, nullptr);
    gtk_dialog_set_default_response(GTK_DIALOG(question), GTK_RESPONSE_ACCEPT);
    gtk_window_set_keep_above(GTK_WINDOW(question), TRUE);
    const gint answer = gtk_dialog_run(GTK_DIALOG(question));
    gtk_widget_destroy(question);
    return answer == GTK_RESPONSE_ACCEPT;
}

}  // namespace

// One round of the chooser: the path accepted, nullopt for every other answer.
std::expected<std::optional<std::string>, std::string> SaveChooser::choose_path(
    const SaveDialogOptions& options) {
    if (!m_dialog) {
        m_dialog = adopt(gtk_file_chooser_native_new(
            options.title.c_str(), nullptr, GTK_FILE_CHOOSER_ACTION_SAVE, "_Save", "_Cancel"));
        if (!m_dialog) {
            return std::unexpected("could not create the save dialog");
        }
        gtk_file_chooser_set_do_overwrite_confirmation(GTK_FILE_CHOOSER(m_dialog.get()), TRUE);
    }
    GtkFileChooser* chooser = GTK_FILE_CHOOSER(m_dialog.get());
    gtk_native_dialog_set_title(GTK_NATIVE_DIALOG(m_dialog.get()), options.title.c_str());
    set_filter(chooser, options);
    if (!options.folder.empty()) {
        // A missing folder leaves the dialog where GTK starts by itself.
        gtk_file_chooser_set_current_folder(chooser, options.folder.c_str());
    }
    gtk_file_chooser_set_current_name(chooser, options.file_name.c_str());

    const gint response = gtk_native_dialog_run(GTK_NATIVE_DIALOG(m_dialog.get()));
    // Escape and closing the window answer GTK_RESPONSE_DELETE_EVENT: all of them cancel.
    if (response != GTK_RESPONSE_ACCEPT) {
        return std::nullopt;
    }
    g_autoptr(GFile) file = gtk_file_chooser_get_file(chooser);
    g_autofree gchar* path = file ? g_file_get_path(file) : nullptr;
    if (!path) {
        return std::unexpected("the chosen location is not a local file");
    }
    return std::string(path);
}

std::expected<std::optional<std::string>, std::string> SaveChooser::run(
    const SaveDialogOptions& options) {
    SaveDialogOptions round = options;
    for (;;) {
        auto chosen = choose_path(round);
        if (!chosen || !*chosen || round.filter_extension.empty()) {
            return chosen;
        }
        // A PNG dialog takes the other image formats by their names ("photo.jpg" stays so);
        // another name gets the filter's extension.
        const std::string path = round.filter_extension == "png"
                                     ? core::with_image_extension(**chosen)
                                     : core::with_extension(**chosen, round.filter_extension);
        if (path == **chosen || !g_file_test(path.c_str(), G_FILE_TEST_EXISTS) ||
            confirm_replace(path)) {
            return path;
        }
        // Not replaced: back to the chooser, with the whole name where it was typed.
        g_autofree gchar* folder = g_path_get_dirname(path.c_str());
        g_autofree gchar* name = g_path_get_basename(path.c_str());
        round.folder = folder;
        round.file_name = name;
    }
}

}  // namespace glimra::shell::gtk
