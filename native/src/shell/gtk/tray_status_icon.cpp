// SPDX-License-Identifier: MIT
#include "shell/gtk/tray_status_icon.hpp"

#include <gdk/gdkx.h>

#include <string>

// GtkStatusIcon is deprecated in GTK 3 but is what XEmbed trays (trayer, stalonetray, older
// panels) can show.
G_GNUC_BEGIN_IGNORE_DEPRECATIONS

namespace glimra::shell::gtk::tray_detail {

namespace {

gboolean on_button_release(GtkStatusIcon*, GdkEventButton* event, gpointer icon) {
    static_cast<StatusIcon*>(icon)->button_released(event->button);
    return TRUE;
}

// GtkStatusIcon asks for its menu on the right button's press (and on the keyboard's menu key).
void on_popup_menu(GtkStatusIcon*, guint, guint, gpointer icon) {
    static_cast<StatusIcon*>(icon)->menu_requested();
}

void on_embedded_changed(GObject*, GParamSpec*, gpointer icon) {
    static_cast<StatusIcon*>(icon)->embedding_changed();
}

// Whether a system tray owns the screen's tray selection: without one nothing will embed the
// icon until one starts.
bool system_tray_runs() {
    GdkScreen* screen = gdk_screen_get_default();
    if (!GDK_IS_X11_SCREEN(screen)) return false;
    Display* display = GDK_SCREEN_XDISPLAY(screen);
    const std::string selection =
        "_NET_SYSTEM_TRAY_S" + std::to_string(gdk_x11_screen_get_screen_number(screen));
    return XGetSelectionOwner(display, XInternAtom(display, selection.c_str(), False)) != None;
}

}  // namespace

StatusIcon::StatusIcon(const TrayConfig& config, const IconSet& icons,
                       std::function<void()> left_click, PopupMenu& menu,
                       std::function<void()> settled)
    : m_left_click(std::move(left_click)),
      m_menu(menu),
      m_settled(std::move(settled)),
      m_icon(gtk_status_icon_new_from_pixbuf(icons.smallest())) {
    gtk_status_icon_set_tooltip_text(m_icon.get(), config.tooltip.c_str());
    gtk_status_icon_set_title(m_icon.get(), config.tooltip.c_str());
    g_signal_connect(m_icon.get(), "button-release-event", G_CALLBACK(on_button_release), this);
    g_signal_connect(m_icon.get(), "popup-menu", G_CALLBACK(on_popup_menu), this);
    g_signal_connect(m_icon.get(), "notify::embedded", G_CALLBACK(on_embedded_changed), this);
    gtk_status_icon_set_visible(m_icon.get(), TRUE);
    embedding_changed();
}

void StatusIcon::embedding_changed() {
    if (!gtk_status_icon_is_embedded(m_icon.get()) && system_tray_runs()) return;
    if (auto settled = std::move(m_settled)) {
        m_settled = nullptr;
        settled();
    }
}

StatusIcon::~StatusIcon() {
    g_signal_handlers_disconnect_by_data(m_icon.get(), this);
    gtk_status_icon_set_visible(m_icon.get(), FALSE);
}

void StatusIcon::button_released(guint button) {
    // A capture starts when the left button goes up; other buttons do nothing of ours.
    if (button == GDK_BUTTON_PRIMARY && m_left_click) {
        m_left_click();
    }
}

void StatusIcon::menu_requested() {
    m_menu.popup();
}

void StatusIcon::set_tooltip(const std::string& tooltip) {
    gtk_status_icon_set_tooltip_text(m_icon.get(), tooltip.c_str());
}

}  // namespace glimra::shell::gtk::tray_detail

G_GNUC_END_IGNORE_DEPRECATIONS
