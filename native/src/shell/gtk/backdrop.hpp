// SPDX-License-Identifier: MIT
#pragma once
// A native picture over a window's page: a grabbed frame under a tint. It lets a window show
// an image the moment it maps, while its page is still loading that image; the page takes
// over when the picture is dropped.
#include <expected>
#include <memory>
#include <string>

#include <gtk/gtk.h>

#include "core/frame.hpp"
#include "shell/shell.hpp"

namespace glimra::shell::gtk {

class Backdrop {
public:
    // Paints instead of `host` (the page's container), while set.
    explicit Backdrop(GtkWidget* host);
    Backdrop(const Backdrop&) = delete;
    Backdrop& operator=(const Backdrop&) = delete;

    std::expected<void, std::string> set(const core::BgrxFrame& frame, Tint tint);
    // Hidden, and the picture freed.
    void drop();
    [[nodiscard]] bool shown() const { return m_picture != nullptr; }
    // The frame under its tint while set, the window's size in device pixels; else null.
    [[nodiscard]] cairo_surface_t* picture() const { return m_picture.get(); }

private:
    struct SurfaceFree {
        void operator()(cairo_surface_t* s) const { cairo_surface_destroy(s); }
    };

    static gboolean on_draw(GtkWidget* widget, cairo_t* cr, gpointer self);

    [[nodiscard]] GdkWindow* toplevel() const;

    // The view's container. The owning window destroys it (and with it the draw handler that
    // points here) before this goes, so nothing here may touch it in its own teardown.
    GtkWidget* m_host;
    // The frame under its tint, the window's size in device pixels.
    std::unique_ptr<cairo_surface_t, SurfaceFree> m_picture;
    bool m_server_paints = false;  // the picture is the toplevel's X background
};

}  // namespace glimra::shell::gtk
