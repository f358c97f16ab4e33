// SPDX-License-Identifier: MIT
// The clipboard half of X11Desktop: the image is owned on the GTK main thread and served to
// other programs on request, the PNG as the bytes we were given and the BMP built per paste.
#include <gtk/gtk.h>

#include <future>
#include <memory>

#include "core/bmp.hpp"
#include "core/png.hpp"
#include "platform/x11/x11_desktop.hpp"

namespace glimra::platform::x11 {

namespace {

enum TargetInfo : guint { PngTarget = 1, BmpTarget = 2 };

// GTK takes non-const names but only reads them.
GtkTargetEntry image_targets[] = {
    {const_cast<gchar*>("image/png"), 0, PngTarget},
    {const_cast<gchar*>("image/bmp"), 0, BmpTarget},
};
constexpr guint image_target_count = G_N_ELEMENTS(image_targets);

// What the clipboard owns until another owner replaces it.
struct ClipboardImage {
    core::RgbaImage image;
    core::SharedBytes png;
};

void serve_target(GtkClipboard*, GtkSelectionData* selection, guint info, gpointer data) {
    const auto* owned = static_cast<const ClipboardImage*>(data);
    if (info == PngTarget) {
        gtk_selection_data_set(selection, gtk_selection_data_get_target(selection), 8,
                               owned->png->data(), static_cast<gint>(owned->png->size()));
        return;
    }
    if (info == BmpTarget) {
        // Built per request: most pastes want the PNG, and 4K BMPs are large to keep around.
        auto bmp = core::encode_bmp(owned->image);
        if (bmp) {
            gtk_selection_data_set(selection, gtk_selection_data_get_target(selection), 8,
                                   bmp->data(), static_cast<gint>(bmp->size()));
        }
    }
}

void release_image(GtkClipboard*, gpointer data) {
    delete static_cast<ClipboardImage*>(data);
}

using ClipboardResult = std::expected<void, std::string>;

// One hand-over to the main thread. The source owns it, so a waiter that has gone cannot be
// written to after it returned.
struct ClipboardJob {
    core::RgbaImage image;
    core::SharedBytes png;
    std::promise<ClipboardResult> done;
};

gboolean run_clipboard_job(gpointer data) {
    auto* job = static_cast<ClipboardJob*>(data);
    job->done.set_value(own_clipboard_image(std::move(job->image), std::move(job->png)));
    return G_SOURCE_REMOVE;
}

void free_clipboard_job(gpointer data) {
    delete static_cast<ClipboardJob*>(data);
}

}  // namespace

std::expected<void, std::string> own_clipboard_image(core::RgbaImage image, core::SharedBytes png) {
    GtkClipboard* clipboard = gtk_clipboard_get(GDK_SELECTION_CLIPBOARD);
    auto owned = std::make_unique<ClipboardImage>(std::move(image), std::move(png));
    if (!gtk_clipboard_set_with_data(clipboard, image_targets, image_target_count, serve_target,
                                     release_image, owned.get())) {
        return std::unexpected("could not take ownership of the clipboard");
    }
    owned.release();  // release_image frees it when the clipboard changes hands
    gtk_clipboard_set_can_store(clipboard, image_targets, image_target_count);
    return {};
}

std::expected<void, std::string> X11Desktop::set_clipboard_image(const core::RgbaImage& image,
                                                                 core::SharedBytes png) {
    if (!image.valid()) {
        return std::unexpected("image buffer does not match its size");
    }
    // Encoding and copying happen on the caller's thread, keeping the main loop free.
    if (core::is_empty(png)) {
        auto encoded = core::encode_png(image);
        if (!encoded) {
            return std::unexpected(encoded.error());
        }
        png = core::share_bytes(std::move(*encoded));
    }
    GMainContext* main_context = g_main_context_default();
    if (std::this_thread::get_id() == m_main_thread || g_main_context_is_owner(main_context)) {
        return own_clipboard_image(image, std::move(png));
    }
    auto* job = new ClipboardJob{image, std::move(png), {}};
    auto answer = job->done.get_future();
    // The platform cannot see the shell's hand-over; GLib's does the same job here.
    g_main_context_invoke_full(main_context, G_PRIORITY_DEFAULT, run_clipboard_job, job,
                               free_clipboard_job);
    try {
        return answer.get();
    } catch (const std::future_error&) {
        // The source was dropped unrun: the main loop is gone.
        return std::unexpected("the main loop is not running");
    }
}

void store_clipboard_on_exit() {
    // Returns at once unless we own storable targets and a clipboard manager runs.
    gtk_clipboard_store(gtk_clipboard_get(GDK_SELECTION_CLIPBOARD));
}

}  // namespace glimra::platform::x11
