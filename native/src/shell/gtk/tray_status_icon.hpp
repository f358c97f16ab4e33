#pragma once
// The tray icon as a GtkStatusIcon (XEmbed system tray), for desktops that run no
// StatusNotifierWatcher.
#include <functional>

#include "shell/gtk/tray_menu.hpp"
#include "shell/gtk/tray_support.hpp"

namespace glimra::shell::gtk::tray_detail {

class StatusIcon {
public:
    // Shown at once; `menu` must outlive the icon.
    StatusIcon(const TrayConfig& config, const IconSet& icons, std::function<void()> left_click,
               PopupMenu& menu);
    ~StatusIcon();
    StatusIcon(const StatusIcon&) = delete;
    StatusIcon& operator=(const StatusIcon&) = delete;

    void button_released(guint button);
    void menu_requested();

private:
    std::function<void()> m_left_click;
    PopupMenu& m_menu;
    GObjectPtr<GtkStatusIcon> m_icon;
};

}  // namespace glimra::shell::gtk::tray_detail
