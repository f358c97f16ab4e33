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
    gtk_window_set_resizable(m_window, config.resizable ? TRUE : FALSE);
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
    // Creation sizes are logical pixels.
    const auto w = static_cast<gint>(std::max<std::uint32_t>(config.width, 1));
    const auto h = static_cast<gint>(std::max<std::uint32_t>(config.height, 1));
    gtk_window_set_default_size(m_window, w, h);
    gtk_widget_set_size_request(GTK_WIDGET(m_view), m_resizable ? 1 : w, m_resizable ? 1 : h);

    g_signal_connect(m_window, "delete-event", G_CALLBACK(&WebWindow::on_delete), this);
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
    gtk_window_move(m_window, x / s, y / s);
}

void WebWindow::resize(std::uint32_t width, std::uint32_t height) {
    const int s = scale();
    const auto w = static_cast<gint>(std::max<std::uint32_t>(width / s, 1));
    const auto h = static_cast<gint>(std::max<std::uint32_t>(height / s, 1));
    // A shown window that is not resizable keeps its size unless the default size and the
    // view's size request change too; the request also lifts WebKit's 200 px floor.
    gtk_window_set_default_size(m_window, w, h);
    gtk_widget_set_size_request(GTK_WIDGET(m_view), m_resizable ? 1 : w, m_resizable ? 1 : h);
    gtk_window_resize(m_window, w, h);
}

void WebWindow::show() { gtk_widget_show(GTK_WIDGET(m_window)); }

void WebWindow::hide() { gtk_widget_hide(GTK_WIDGET(m_window)); }

void WebWindow::set_keep_above(bool above) { gtk_window_set_keep_above(m_window, above); }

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
