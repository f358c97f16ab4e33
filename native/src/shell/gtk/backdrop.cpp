// SPDX-License-Identifier: MIT
#include "shell/gtk/backdrop.hpp"

#include <X11/Xlib.h>
#include <X11/extensions/XShm.h>
#include <cairo-xlib.h>
#include <gdk/gdkx.h>

namespace glimra::shell::gtk {

namespace {

// The picture as the toplevel's X background: the server paints it the moment the window
// maps, before the program paints anything, so a page busy with the same image cannot hold
// it back. GDK hands an X pixmap surface to the server as the background as it is.
void use_as_background(GdkWindow* window, cairo_surface_t* picture) {
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    if (!picture) {
        gdk_window_set_background_pattern(window, nullptr);
        return;
    }
    cairo_pattern_t* pattern = cairo_pattern_create_for_surface(picture);
    gdk_window_set_background_pattern(window, pattern);
    cairo_pattern_destroy(pattern);
    G_GNUC_END_IGNORE_DEPRECATIONS
}

// The frame's rows copied into the picture by the X server itself, from the shared segment
// they lie in (the grab's), instead of cairo copying 33 MB (at 4K) into an upload pool of its
// own first. False when it cannot be done; the picture is then to be painted as usual.
bool put_shared(GdkDisplay* gdk, cairo_surface_t* picture, const core::BgrxFrame& frame) {
    const int width = static_cast<int>(frame.width), height = static_cast<int>(frame.height);
    if (frame.shared_id < 0 || frame.shared_id > G_MAXINT ||
        cairo_surface_get_type(picture) != CAIRO_SURFACE_TYPE_XLIB ||
        cairo_xlib_surface_get_depth(picture) != 24 ||
        cairo_xlib_surface_get_width(picture) != width ||
        cairo_xlib_surface_get_height(picture) != height) {
        return false;
    }
    Display* display = cairo_xlib_surface_get_display(picture);
    Screen* screen = cairo_xlib_surface_get_screen(picture);
    if (!XShmQueryExtension(display) || DefaultDepthOfScreen(screen) != 24) return false;
    XShmSegmentInfo info{};
    info.shmid = static_cast<int>(frame.shared_id);
    // The rows start the segment, so the image's offset in it is 0.
    info.shmaddr = reinterpret_cast<char*>(const_cast<std::uint8_t*>(frame.rows.get()));
    info.readOnly = True;
    XImage* image = XShmCreateImage(display, DefaultVisualOfScreen(screen), 24, ZPixmap,
                                    info.shmaddr, &info, frame.width, frame.height);
    if (!image) return false;
    bool ok = image->bits_per_pixel == 32 && image->bytes_per_line == width * 4 &&
              image->byte_order == LSBFirst;
    if (ok) {
        cairo_surface_flush(picture);
        gdk_x11_display_error_trap_push(gdk);
        XShmAttach(display, &info);
        GC gc = XCreateGC(display, cairo_xlib_surface_get_drawable(picture), 0, nullptr);
        XShmPutImage(display, cairo_xlib_surface_get_drawable(picture), gc, image, 0, 0, 0, 0,
                     frame.width, frame.height, False);
        XFreeGC(display, gc);
        XShmDetach(display, &info);
        // A round trip: the server has copied the rows before the grab may write the segment
        // again, and a segment it could not attach shows as an error here.
        ok = gdk_x11_display_error_trap_pop(gdk) == 0;
        cairo_surface_mark_dirty(picture);
    }
    image->data = nullptr;  // the segment's, not Xlib's
    XDestroyImage(image);
    return ok;
}

}  // namespace

Backdrop::Backdrop(GtkWidget* host) : m_host(host) {
    // Before the host's own drawing, which draws the page, and instead of it: under the
    // picture nothing of the page shows, and at 4K each draw of the view's backing store is a
    // 33 MB upload to the X server. No widget of its own, so no window of its own that could
    // take the page's pointer events.
    g_signal_connect(m_host, "draw", G_CALLBACK(&Backdrop::on_draw), this);
}

GdkWindow* Backdrop::toplevel() const {
    GtkWidget* top = gtk_widget_get_toplevel(m_host);
    return gtk_widget_is_toplevel(top) ? gtk_widget_get_window(top) : nullptr;
}

std::expected<void, std::string> Backdrop::set(const core::BgrxFrame& frame, Tint tint) {
    drop();
    const int width = static_cast<int>(frame.width), height = static_cast<int>(frame.height);
    const int stride = cairo_format_stride_for_width(CAIRO_FORMAT_RGB24, width);
    GdkWindow* top = toplevel();
    if (!top || !frame.valid() || width == 0 || height == 0 || stride != width * 4) {
        return std::unexpected("the frame cannot be painted");
    }
    // Only an X server paints the picture on map by itself; elsewhere the window's first
    // paint waits for the page all the same, and the window shows once the page has drawn.
    if (!GDK_IS_X11_WINDOW(top)) return std::unexpected("no native picture on this display");
    // On X11 an X pixmap, so the dim is laid on by the server and later paints are copies there.
    const int scale = gdk_window_get_scale_factor(top);
    m_picture.reset(
        gdk_window_create_similar_surface(top, CAIRO_CONTENT_COLOR, width / scale, height / scale));
    const bool shared = put_shared(gdk_window_get_display(top), m_picture.get(), frame);
    cairo_t* cr = cairo_create(m_picture.get());
    if (!shared) {
        // Cairo's RGB24 is a native 32-bit word with the top byte unused: B,G,R,X in memory on
        // the little-endian machines that X11 and Windows run on, the grab's own layout, read
        // in place.
        auto* data = const_cast<unsigned char*>(frame.pixels().data());
        cairo_surface_t* rows =
            cairo_image_surface_create_for_data(data, CAIRO_FORMAT_RGB24, width, height, stride);
        cairo_save(cr);
        cairo_scale(cr, 1.0 / scale, 1.0 / scale);
        cairo_set_source_surface(cr, rows, 0, 0);
        cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
        cairo_paint(cr);
        cairo_restore(cr);
        cairo_surface_destroy(rows);  // the frame's bytes are not needed past this point
    }
    cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
    cairo_set_source_rgba(cr, tint.r / 255.0, tint.g / 255.0, tint.b / 255.0, tint.alpha);
    cairo_paint(cr);
    const bool ok = cairo_status(cr) == CAIRO_STATUS_SUCCESS;
    cairo_destroy(cr);
    if (!ok) {
        m_picture.reset();
        return std::unexpected("the frame cannot be painted");
    }
    cairo_surface_flush(m_picture.get());
    m_server_paints = cairo_surface_get_type(m_picture.get()) == CAIRO_SURFACE_TYPE_XLIB;
    if (m_server_paints) use_as_background(top, m_picture.get());
    gtk_widget_queue_draw(m_host);
    return {};
}

void Backdrop::drop() {
    if (m_picture) gtk_widget_queue_draw(m_host);
    // Later maps (the overlay brought back after a cancelled save) show the live page, not
    // this picture under it.
    if (m_server_paints) {
        if (GdkWindow* top = toplevel()) use_as_background(top, nullptr);
        m_server_paints = false;
    }
    m_picture.reset();
}

gboolean Backdrop::on_draw(GtkWidget* host, cairo_t* cr, gpointer self) {
    auto* backdrop = static_cast<Backdrop*>(self);
    if (!backdrop->m_picture || !gtk_cairo_should_draw_window(cr, gtk_widget_get_window(host))) {
        return FALSE;
    }
    // The picture is the window's size in device pixels: a plain copy.
    cairo_set_source_surface(cr, backdrop->m_picture.get(), 0, 0);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_paint(cr);
    return TRUE;
}

}  // namespace glimra::shell::gtk
