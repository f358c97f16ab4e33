// SPDX-License-Identifier: MIT
// Plain text on the clipboard, owned on the GTK main thread like the images.
#include <gtk/gtk.h>

#include <future>
#include <thread>

#include "platform/x11/x11_desktop.hpp"

namespace glimra::platform::x11 {

namespace {

using TextResult = std::expected<void, std::string>;

TextResult own_clipboard_text(const std::string& text) {
    GtkClipboard* clipboard = gtk_clipboard_get(GDK_SELECTION_CLIPBOARD);
    gtk_clipboard_set_text(clipboard, text.c_str(), static_cast<gint>(text.size()));
    // Kept by a clipboard manager once the program ends.
    gtk_clipboard_set_can_store(clipboard, nullptr, 0);
    return {};
}

// The source owns the job, so a waiter that has gone is never written to.
struct TextJob {
    std::string text;
    std::promise<TextResult> done;
};

gboolean run_text_job(gpointer data) {
    auto* job = static_cast<TextJob*>(data);
    job->done.set_value(own_clipboard_text(job->text));
    return G_SOURCE_REMOVE;
}

void free_text_job(gpointer data) {
    delete static_cast<TextJob*>(data);
}

}  // namespace

std::expected<void, std::string> X11Desktop::set_clipboard_text(const std::string& text) {
    GMainContext* main_context = g_main_context_default();
    if (std::this_thread::get_id() == m_main_thread || g_main_context_is_owner(main_context)) {
        return own_clipboard_text(text);
    }
    auto* job = new TextJob{text, {}};
    auto answer = job->done.get_future();
    g_main_context_invoke_full(main_context, G_PRIORITY_DEFAULT, run_text_job, job, free_text_job);
    try {
        return answer.get();
    } catch (const std::future_error&) {
        return std::unexpected("the main loop is not running");
    }
}

}  // namespace glimra::platform::x11
