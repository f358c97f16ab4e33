// SPDX-License-Identifier: MIT
#pragma once
// The tray icon as a GtkStatusIcon (XEmbed system tray), for desktops that run no
// StatusNotifierWatcher.
#include <functional>

#include "shell/gtk/tray_menu.hpp"
#include "shell/gtk/tray_support.hpp"

namespace glimra::shell::gtk::tray_detail {

class StatusIcon {
public:
    // Shown at once; `menu` must outlive the icon. `settled` runs once: when a system tray has
    // embedded the icon, or at once when the screen has no system tray.
    StatusIcon(const TrayConfig& config, const IconSet& icons, std::function<void()> left_click,
               PopupMenu& menu, std::function<void()> settled = {});
    ~StatusIcon();
    StatusIcon(const StatusIcon&) = delete;
    StatusIcon& operator=(const StatusIcon&) = delete;

    void button_released(guint button);
    void menu_requested();
    void embedding_changed();
    void set_tooltip(const std::string& tooltip);

private:
    std::function<void()> m_left_click;
    PopupMenu& m_menu;
    std::function<void()> m_settled;
    GObjectPtr<GtkStatusIcon> m_icon;
};

}  // namespace glimra::shell::gtk::tray_detail
