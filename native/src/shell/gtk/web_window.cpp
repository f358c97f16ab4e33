#include "shell/gtk/web_window.hpp"

#include <algorithm>

#include <gdk/gdkx.h>

namespace glimra::shell::gtk {

namespace {

void use_rgba_visual(GtkWindow* window) {
    GdkScreen* screen = gtk_widget_get_screen(GTK_WIDGET(window));
    if (GdkVisual* visual = gdk_screen_get_rgba_visual(screen)) {
        gtk_widget_set_visual(GTK_WIDGET(window), visual);
    }
    gtk_widget_set_app_paintable(GTK_WIDGET(window), TRUE);
}

}  // namespace

WebWindow::WebWindow(WebHost& host, const WindowConfig& config, std::function<void()> on_closed)
    : m_resizable(config.resizable), m_on_closed(std::move(on_closed)) {
    m_window = GTK_WINDOW(gtk_window_new(GTK_WINDOW_TOPLEVEL));
    gtk_window_set_title(m_window, config.title.c_str());
    gtk_window_set_decorated(m_window, config.decorations ? TRUE : FALSE);
    gtk_window_set_keep_above(m_window, config.always_on_top ? TRUE : FALSE);
    gtk_window_set_skip_taskbar_hint(m_window, config.skip_taskbar ? TRUE : FALSE);
    gtk_window_set_skip_pager_hint(m_window, config.skip_taskbar ? TRUE : FALSE);
    gtk_window_set_focus_on_map(m_window, config.focus ? TRUE : FALSE);
    if (config.centered) gtk_window_set_position(m_window, GTK_WIN_POS_CENTER);
    if (config.transparent) use_rgba_visual(m_window);
    // No client-side shadow to switch off: X11 windows without decorations have none.

    m_view = host.create_view(config.page, config.transparent);
    gtk_container_add(GTK_CONTAINER(m_window), GTK_WIDGET(m_view));
    gtk_widget_show(GTK_WIDGET(m_view));
    // Without a request of its own the view asks for nothing and GTK gives it 200 px.
    gtk_widget_set_size_request(GTK_WIDGET(m_view), 1, 1);
    // Creation sizes are logical pixels.
    apply_size(static_cast<gint>(std::max<std::uint32_t>(config.width, 1)),
               static_cast<gint>(std::max<std::uint32_t>(config.height, 1)));

    g_signal_connect(m_window, "delete-event", G_CALLBACK(&WebWindow::on_delete), this);
    // The X window exists from the start, hidden, so placing it before its first show is a
    // plain move and resize, and the first show costs no realisation.
    gtk_widget_realize(GTK_WIDGET(m_window));
    if (config.visible) show();
}

WebWindow::~WebWindow() {
    if (m_window) {
        g_signal_handlers_disconnect_by_data(m_window, this);
        gtk_widget_destroy(GTK_WIDGET(m_window));
    }
}

gboolean WebWindow::on_delete(GtkWidget*, GdkEvent*, gpointer self) {
    // The owner drops this object, which destroys the window; later use creates it afresh.
    auto* window = static_cast<WebWindow*>(self);
    auto closed = window->m_on_closed;
    if (closed) closed();
    return TRUE;
}

int WebWindow::scale() const {
    return std::max(1, gtk_widget_get_scale_factor(GTK_WIDGET(m_window)));
}

void WebWindow::move(std::int32_t x, std::int32_t y) {
    const int s = scale();
    m_position = {x / s, y / s};
    gtk_window_move(m_window, m_position->first, m_position->second);
}

void WebWindow::resize(std::uint32_t width, std::uint32_t height) {
    const int s = scale();
    apply_size(static_cast<gint>(std::max<std::uint32_t>(width / s, 1)),
               static_cast<gint>(std::max<std::uint32_t>(height / s, 1)));
}

void WebWindow::apply_size(gint width, gint height) {
    // GTK's own "not resizable" pins the window to the view's natural size, which a web view
    // reports as its last content size, so such a window could grow but never shrink. The
    // user is kept from resizing by equal minimum and maximum hints instead, which move with
    // every size the program sets.
    if (!m_resizable) {
        GdkGeometry hints{};
        hints.min_width = hints.max_width = width;
        hints.min_height = hints.max_height = height;
        gtk_window_set_geometry_hints(
            m_window, nullptr, &hints,
            static_cast<GdkWindowHints>(GDK_HINT_MIN_SIZE | GDK_HINT_MAX_SIZE));
    }
    // A shown window ignores a resize alone; the default size must say the same.
    gtk_window_set_default_size(m_window, width, height);
    gtk_window_resize(m_window, width, height);
}

void WebWindow::show() {
    // GTK forgets the place of a hidden window and the window manager would choose anew.
    if (m_position && !gtk_widget_get_visible(GTK_WIDGET(m_window))) {
        gtk_window_move(m_window, m_position->first, m_position->second);
    }
    gtk_widget_show(GTK_WIDGET(m_window));
}

void WebWindow::hide() {
    gtk_widget_hide(GTK_WIDGET(m_window));
}

void WebWindow::set_keep_above(bool above) {
    gtk_window_set_keep_above(m_window, above);
}

void WebWindow::focus() {
    GtkWidget* widget = GTK_WIDGET(m_window);
    guint32 time = GDK_CURRENT_TIME;
    if (GdkWindow* gdk = gtk_widget_get_window(widget); gdk && GDK_IS_X11_WINDOW(gdk)) {
        // A real timestamp: window managers refuse to activate on GDK_CURRENT_TIME.
        time = gdk_x11_get_server_time(gdk);
    }
    gtk_window_present_with_time(m_window, time);
    gtk_widget_grab_focus(GTK_WIDGET(m_view));
}

}  // namespace glimra::shell::gtk
