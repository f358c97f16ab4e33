// SPDX-License-Identifier: MIT
#pragma once
// The tray's menu, built from TrayConfig.menu twice: as a GtkMenu for the XEmbed icon (and for
// hosts that ask the item to draw its own menu), and as a dbusmenu for StatusNotifier hosts.
#include <libdbusmenu-glib/server.h>

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "shell/gtk/tray_support.hpp"
#include "shell/shell.hpp"

namespace glimra::shell::gtk::tray_detail {

using MenuCallback = std::function<void(const std::string& id)>;

// One entry's id, reached from its C signal.
struct MenuEntry {
    std::string id;
    const MenuCallback* on_item = nullptr;
    void choose() const;
};

class PopupMenu {
public:
    PopupMenu(const std::vector<TrayMenuItem>& items, MenuCallback on_item);
    // Opens at the pointer, for the button press being handled.
    void popup();
    // Opens at a point of the screen, with no event to go by (a host's request over D-Bus).
    void popup_at(int x, int y);
    [[nodiscard]] GtkWidget* widget() const { return m_menu.get(); }
    // Without calling the item's handler.
    void set_checked(std::string_view id, bool checked);
    void set_label(std::string_view id, const std::string& label);

private:
    static void place_at_point(GtkMenu* menu, gint* x, gint* y, gboolean* push_in, gpointer self);
    // On Wayland, where a menu is a popup of a surface of the program's own and no program
    // places a window: a transparent layer surface at the point, the menu's parent.
    void popup_on_layer(int x, int y);
    static gboolean on_anchor_mapped(GtkWidget* anchor, GdkEvent*, gpointer self);
    static void on_menu_hidden(GtkWidget*, gpointer self);

    struct CheckItem {
        PopupMenu* owner = nullptr;
        std::string id;
        GtkWidget* item = nullptr;  // owned by m_menu
        gulong restore = 0;         // puts back the state GTK toggled on activation
        gulong choose = 0;
        bool checked = false;
    };
    static void restore_check(GtkMenuItem* item, gpointer check);

    MenuCallback m_on_item;
    std::pair<int, int> m_point;
    std::vector<std::unique_ptr<MenuEntry>> m_entries;
    std::vector<std::unique_ptr<CheckItem>> m_checks;
    std::vector<std::pair<std::string, GtkWidget*>> m_items;  // by id; owned by m_menu
    WidgetRef m_menu;    // after m_entries: destroyed first, with the signals that use them
    WidgetRef m_anchor;  // the layer surface, made on the first popup on Wayland
};

class DbusMenu {
public:
    // Exports the menu at `object_path` on the session bus.
    DbusMenu(const char* object_path, const std::vector<TrayMenuItem>& items, MenuCallback on_item);
    ~DbusMenu();
    DbusMenu(const DbusMenu&) = delete;
    DbusMenu& operator=(const DbusMenu&) = delete;

    void set_checked(std::string_view id, bool checked);
    void set_label(std::string_view id, const std::string& label);

private:
    struct Item {
        GObjectPtr<DbusmenuMenuitem> item;
        gulong handler = 0;
        std::string id;
    };
    MenuCallback m_on_item;
    std::vector<std::unique_ptr<MenuEntry>> m_entries;
    std::vector<Item> m_items;
    GObjectPtr<DbusmenuMenuitem> m_root;
    GObjectPtr<DbusmenuServer> m_server;
};

}  // namespace glimra::shell::gtk::tray_detail
