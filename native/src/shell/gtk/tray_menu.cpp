// SPDX-License-Identifier: MIT
#include "shell/gtk/tray_menu.hpp"

#include <gdk/gdkwayland.h>
#include <gtk-layer-shell.h>
#include <libdbusmenu-glib/client.h>
#include <libdbusmenu-glib/menuitem.h>

#include "shell/gtk/layer_place.hpp"

namespace glimra::shell::gtk::tray_detail {

namespace {

// `data` points into `m_entries`, which holds each entry by unique_ptr, so the address stays good
// while that vector grows.
void on_popup_item(GtkMenuItem*, gpointer data) {
    static_cast<MenuEntry*>(data)->choose();
}

void on_dbusmenu_item(DbusmenuMenuitem*, guint, gpointer data) {
    static_cast<MenuEntry*>(data)->choose();
}

// dbusmenu labels take "_" as a mnemonic marker and "__" as a literal underscore.
std::string dbusmenu_label(const std::string& label) {
    // "save_as" leaves here as "save__as", which the host draws with one underscore again.
    std::string escaped;
    for (char c : label) {
        escaped += c;
        if (c == '_') {
            escaped += '_';
        }
    }
    return escaped;
}

}  // namespace

// `on_item` points at the callback stored in the menu that made this entry; when that callback is
// empty, the choice is dropped.
void MenuEntry::choose() const {
    // Copies: the handler may end the menu that holds this entry.
    const MenuCallback callback = *on_item;
    const std::string chosen = id;
    if (callback) {
        callback(chosen);
    }
}

// The entries point at `m_on_item` and the check items at `this`, so a PopupMenu has to stay at
// the address where it was built.
PopupMenu::PopupMenu(const std::vector<TrayMenuItem>& items, MenuCallback on_item)
    : m_on_item(std::move(on_item)), m_menu(own_widget(gtk_menu_new())) {
    for (const auto& entry : items) {
        // An empty id stands for a separator. It gets no entry in `m_items` or `m_checks`, so no
        // later label or state change can reach it.
        if (entry.id.empty()) {
            gtk_menu_shell_append(GTK_MENU_SHELL(m_menu.get()), gtk_separator_menu_item_new());
            continue;
        }
        auto& bound = m_entries.emplace_back(std::make_unique<MenuEntry>(entry.id, &m_on_item));
        // `checked` is optional: having a value makes it a check item, even when that value is
        // false.
        GtkWidget* item = entry.checked ? gtk_check_menu_item_new_with_label(entry.label.c_str())
                                        : gtk_menu_item_new_with_label(entry.label.c_str());
        if (entry.checked) {
            auto& check = m_checks.emplace_back(std::make_unique<CheckItem>());
            check->owner = this;
            check->id = entry.id;
            check->item = item;
            check->restore =
                g_signal_connect(item, "activate", G_CALLBACK(restore_check), check.get());
            // Connected after `restore`, so on a click the old state is back before the handler
            // hears of the choice.
            check->choose =
                g_signal_connect(item, "activate", G_CALLBACK(on_popup_item), bound.get());
            // Only now, since set_checked finds the item through `m_checks` and blocks both
            // handlers by their ids, which must exist by then.
            set_checked(entry.id, *entry.checked);
        } else {
            g_signal_connect(item, "activate", G_CALLBACK(on_popup_item), bound.get());
        }
        gtk_menu_shell_append(GTK_MENU_SHELL(m_menu.get()), item);
        m_items.emplace_back(entry.id, item);
    }
    // GtkMenu shows just its children here; the menu itself stays closed until a popup call.
    gtk_widget_show_all(m_menu.get());
}

void PopupMenu::set_label(std::string_view id, const std::string& label) {
    for (const auto& [item_id, item] : m_items) {
        if (item_id == id) gtk_menu_item_set_label(GTK_MENU_ITEM(item), label.c_str());
    }
}

void PopupMenu::set_checked(std::string_view id, bool checked) {
    for (const auto& check : m_checks) {
        if (check->id == id) {
            // Remembered first, because restore_check later puts back whatever is stored here. An
            // id that belongs to no check item changes nothing.
            check->checked = checked;
            // Setting the state activates the item, which is not a choice of the user's.
            g_signal_handler_block(check->item, check->restore);
            g_signal_handler_block(check->item, check->choose);
            gtk_check_menu_item_set_active(GTK_CHECK_MENU_ITEM(check->item), checked);
            g_signal_handler_unblock(check->item, check->choose);
            g_signal_handler_unblock(check->item, check->restore);
        }
    }
}

// Example: a click on an unchecked item makes GTK check it, this unchecks it again, then the
// handler runs. If that calls set_checked(id, true), the mark appears; if not, the item stays
// unchecked.
void PopupMenu::restore_check(GtkMenuItem*, gpointer data) {
    // A click only asks: the handler says through set_checked what the state has become.
    const auto* check = static_cast<const CheckItem*>(data);
    check->owner->set_checked(check->id, check->checked);
}

void PopupMenu::popup() {
    // With a null event GTK uses the one being handled, so this has to be called from within an
    // event handler.
    gtk_menu_popup_at_pointer(GTK_MENU(m_menu.get()), nullptr);
}

void PopupMenu::popup_at(int x, int y) {
    if (GDK_IS_WAYLAND_DISPLAY(gdk_display_get_default()) && gtk_layer_is_supported()) {
        popup_on_layer(x, y);
        return;
    }
    // The newer gtk_menu_popup_at_* calls insist on a trigger event, which a D-Bus request
    // does not have; the older call takes a plain position.
    m_point = {x, y};
    // Button 0 tells GTK that no mouse press opened the menu. The position comes from
    // place_at_point, which reads `m_point`.
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    gtk_menu_popup(GTK_MENU(m_menu.get()), nullptr, nullptr, place_at_point, this, 0,
                   gtk_get_current_event_time());
    G_GNUC_END_IGNORE_DEPRECATIONS
}

// Showing the anchor only starts the popup: its map-event opens the menu, and the menu's hiding
// hides the anchor. Without that hiding, the next show would bring no map-event and the menu would
// not open. The window and its signals are made once and reused.
void PopupMenu::popup_on_layer(int x, int y) {
    if (!m_anchor) {
        m_anchor = own_widget(gtk_window_new(GTK_WINDOW_TOPLEVEL));
        auto* window = GTK_WINDOW(m_anchor.get());
        make_corner_layer(window, "glimra-menu", GTK_LAYER_SHELL_KEYBOARD_MODE_ON_DEMAND);
        // The visual has to be chosen before the window is realized. Where the screen has no RGBA
        // visual, the window keeps its default one.
        if (GdkVisual* visual = gdk_screen_get_rgba_visual(gtk_widget_get_screen(m_anchor.get()))) {
            gtk_widget_set_visual(m_anchor.get(), visual);
        }
        gtk_widget_set_app_paintable(m_anchor.get(), TRUE);
        gtk_window_set_default_size(window, 1, 1);
        g_signal_connect(m_anchor.get(), "map-event", G_CALLBACK(on_anchor_mapped), this);
        g_signal_connect(m_menu.get(), "hide", G_CALLBACK(on_menu_hidden), this);
    }
    place_corner_layer(GTK_WINDOW(m_anchor.get()), x, y);
    gtk_widget_show(m_anchor.get());
}

gboolean PopupMenu::on_anchor_mapped(GtkWidget* anchor, GdkEvent*, gpointer self) {
    // The compositor has the parent surface now; the menu flips up where it would not fit.
    gtk_menu_popup_at_widget(GTK_MENU(static_cast<PopupMenu*>(self)->m_menu.get()), anchor,
                             GDK_GRAVITY_NORTH_WEST, GDK_GRAVITY_NORTH_WEST, nullptr);
    // FALSE lets the other handlers of the event run.
    return FALSE;
}

void PopupMenu::on_menu_hidden(GtkWidget*, gpointer self) {
    // Also while the menu is destroyed, after the anchor.
    if (auto& anchor = static_cast<PopupMenu*>(self)->m_anchor) gtk_widget_hide(anchor.get());
}

void PopupMenu::place_at_point(GtkMenu*, gint* x, gint* y, gboolean* push_in, gpointer menu) {
    const auto* self = static_cast<const PopupMenu*>(menu);
    *x = self->m_point.first;
    *y = self->m_point.second;
    *push_in = TRUE;  // kept on screen
}

// Builds the whole tree before the server gets its root, so a host never sees a half-filled menu.
DbusMenu::DbusMenu(const char* object_path, const std::vector<TrayMenuItem>& items,
                   MenuCallback on_item)
    : m_on_item(std::move(on_item)),
      m_root(dbusmenu_menuitem_new()),
      m_server(dbusmenu_server_new(object_path)) {
    for (const auto& entry : items) {
        GObjectPtr<DbusmenuMenuitem> item(dbusmenu_menuitem_new());
        // Stays 0 for a separator, which has no signal to disconnect in the destructor.
        gulong handler = 0;
        if (entry.id.empty()) {
            dbusmenu_menuitem_property_set(item.get(), DBUSMENU_MENUITEM_PROP_TYPE,
                                           DBUSMENU_CLIENT_TYPES_SEPARATOR);
        } else {
            auto& bound = m_entries.emplace_back(std::make_unique<MenuEntry>(entry.id, &m_on_item));
            dbusmenu_menuitem_property_set(item.get(), DBUSMENU_MENUITEM_PROP_LABEL,
                                           dbusmenu_label(entry.label).c_str());
            handler = g_signal_connect(item.get(), DBUSMENU_MENUITEM_SIGNAL_ITEM_ACTIVATED,
                                       G_CALLBACK(on_dbusmenu_item), bound.get());
            if (entry.checked) {
                dbusmenu_menuitem_property_set(item.get(), DBUSMENU_MENUITEM_PROP_TOGGLE_TYPE,
                                               DBUSMENU_MENUITEM_TOGGLE_CHECK);
            }
        }
        dbusmenu_menuitem_child_append(m_root.get(), item.get());
        // Stored before set_checked, which looks the item up in `m_items`; the other way round the
        // first state would be lost.
        m_items.push_back({std::move(item), handler, entry.id});
        if (entry.checked) {
            set_checked(entry.id, *entry.checked);
        }
    }
    dbusmenu_server_set_root(m_server.get(), m_root.get());
}

void DbusMenu::set_checked(std::string_view id, bool checked) {
    for (const auto& item : m_items) {
        // Separators are stored with an empty id, so an empty `id` would otherwise match all of
        // them.
        if (!id.empty() && item.id == id) {
            // The host shows what we say; a click only asks.
            dbusmenu_menuitem_property_set_int(item.item.get(), DBUSMENU_MENUITEM_PROP_TOGGLE_STATE,
                                               checked ? DBUSMENU_MENUITEM_TOGGLE_STATE_CHECKED
                                                       : DBUSMENU_MENUITEM_TOGGLE_STATE_UNCHECKED);
        }
    }
}

void DbusMenu::set_label(std::string_view id, const std::string& label) {
    for (const auto& item : m_items) {
        if (!id.empty() && item.id == id) {
            // libdbusmenu tells the host of the change (ItemsPropertiesUpdated).
            dbusmenu_menuitem_property_set(item.item.get(), DBUSMENU_MENUITEM_PROP_LABEL,
                                           dbusmenu_label(label).c_str());
        }
    }
}

DbusMenu::~DbusMenu() {
    // The server goes first, so no host event arrives while the items are taken apart.
    m_server.reset();
    // An item can live on through other references, such as the root's, while its MenuEntry is
    // freed with `m_entries`. Disconnecting keeps a late activation from reaching a freed entry.
    for (auto& item : m_items) {
        if (item.handler != 0) {
            g_signal_handler_disconnect(item.item.get(), item.handler);
        }
    }
}

}  // namespace glimra::shell::gtk::tray_detail
