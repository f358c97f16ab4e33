#pragma once
// A native picture over a window's page: a grabbed frame under a tint. It lets a window show
// an image the moment it maps, while its page is still loading that image; the page takes
// over when the picture is dropped.
#include <expected>
#include <functional>
#include <memory>
#include <string>

#include <gtk/gtk.h>

#include "core/frame.hpp"
#include "shell/shell.hpp"

namespace glimra::shell::gtk {

class Backdrop {
public:
    // Paints over whatever `host` (the page's container) has drawn, while set.
    explicit Backdrop(GtkWidget* host);
    Backdrop(const Backdrop&) = delete;
    Backdrop& operator=(const Backdrop&) = delete;

    // `painted` runs once after the first paint of this frame, from an idle callback, since
    // the window's pixels reach the screen only at the end of the paint.
    std::expected<void, std::string> set(const core::BgrxFrame& frame, Tint tint,
                                         std::function<void()> painted);
    // Hidden, and the picture freed.
    void drop();
    ~Backdrop();

private:
    struct SurfaceFree {
        void operator()(cairo_surface_t* s) const { cairo_surface_destroy(s); }
    };

    static gboolean on_draw(GtkWidget* widget, cairo_t* cr, gpointer self);
    static gboolean on_painted(gpointer self);
    void cancel_painted();

    [[nodiscard]] GdkWindow* toplevel() const;

    GtkWidget* m_host;  // outlives this
    // The frame under its tint, the window's size in device pixels.
    std::unique_ptr<cairo_surface_t, SurfaceFree> m_picture;
    bool m_server_paints = false;     // the picture is the toplevel's X background
    std::function<void()> m_painted;  // waiting for the first paint
    guint m_painted_source = 0;       // the idle callback that runs it
};

}  // namespace glimra::shell::gtk
