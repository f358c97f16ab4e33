// SPDX-License-Identifier: MIT
// The tray icon: a StatusNotifierItem while a StatusNotifierWatcher runs, a GtkStatusIcon
// while none does, switching as the watcher comes and goes.
#include "shell/gtk/tray.hpp"

#include <gdk/gdkx.h>

#include "shell/gtk/tray_menu.hpp"
#include "shell/gtk/tray_sni.hpp"
#include "shell/gtk/tray_status_icon.hpp"
#include "shell/gtk/tray_support.hpp"

namespace glimra::shell::gtk {

namespace {

using namespace tray_detail;

class SwitchingTray final : public Tray {
public:
    SwitchingTray(const TrayConfig& config, TrayHandlers handlers, IconSet icons,
                  std::function<void()> settled)
        : m_config(config),
          m_handlers(std::move(handlers)),
          m_icons(std::move(icons)),
          m_settled(std::move(settled)),
          m_menu(m_config.menu, menu_callback()) {}
    ~SwitchingTray() override = default;
    SwitchingTray(const SwitchingTray&) = delete;
    SwitchingTray& operator=(const SwitchingTray&) = delete;

    std::expected<void, std::string> start();
    void watcher_changed(bool present);
    void set_tooltip(const std::string& tooltip) override {
        m_config.tooltip = tooltip;
        if (m_item) m_item->set_tooltip(tooltip);
        if (m_status_icon) m_status_icon->set_tooltip(tooltip);
    }
    void set_checked(std::string_view id, bool checked) override {
        m_menu.set_checked(id, checked);
        if (m_item) {
            m_item->set_checked(id, checked);
        }
    }
    void set_label(std::string_view id, const std::string& label) override {
        m_menu.set_label(id, label);
        if (m_item) {
            m_item->set_label(id, label);
        }
    }

private:
    MenuCallback menu_callback() {
        return [this](const std::string& id) {
            if (m_handlers.menu_item) {
                m_handlers.menu_item(id);
            }
        };
    }
    void left_click() {
        if (m_handlers.left_click) {
            m_handlers.left_click();
        }
    }
    void show_status_icon(bool shown);
    void registration_answered(bool accepted) {
        show_status_icon(!accepted);
        if (accepted) settle();
    }
    void settle() {
        if (auto settled = std::move(m_settled)) {
            m_settled = nullptr;
            settled();
        }
    }

    TrayConfig m_config;
    TrayHandlers m_handlers;
    IconSet m_icons;
    std::function<void()> m_settled;  // until the first time the icon is up
    PopupMenu m_menu;
    std::unique_ptr<StatusIcon> m_status_icon;
    std::unique_ptr<SniItem> m_item;
    WatchedName m_watch;  // last: no watcher callback arrives once teardown starts
};

void on_watcher_appeared(GDBusConnection*, const gchar*, const gchar*, gpointer tray) {
    static_cast<SwitchingTray*>(tray)->watcher_changed(true);
}

void on_watcher_vanished(GDBusConnection*, const gchar*, gpointer tray) {
    static_cast<SwitchingTray*>(tray)->watcher_changed(false);
}

std::expected<void, std::string> SwitchingTray::start() {
    GObjectPtr<GDBusConnection> bus(g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr));
    if (!bus) {
        // Without a session bus there can be no StatusNotifierItem.
        show_status_icon(true);
        if (!m_status_icon) settle();  // and nothing else to show it
        return {};
    }
    SniEvents events{
        .activate = [this] { left_click(); },
        .context_menu = [this](int x, int y) { m_menu.popup_at(x, y); },
        .registered = [this](bool accepted) { registration_answered(accepted); },
    };
    auto item = SniItem::create(bus.get(), m_config, m_icons, std::move(events), menu_callback());
    if (!item) {
        return std::unexpected(item.error());
    }
    m_item = std::move(*item);
    // The first answer (appeared or vanished) comes from the main loop; nothing shows until then,
    // so an XEmbed icon does not flash up on desktops that have a watcher.
    m_watch = WatchedName(
        g_bus_watch_name_on_connection(bus.get(), sni_watcher_name, G_BUS_NAME_WATCHER_FLAGS_NONE,
                                       on_watcher_appeared, on_watcher_vanished, this, nullptr));
    return {};
}

void SwitchingTray::watcher_changed(bool present) {
    // The XEmbed icon stays until the watcher has taken the item, then registration_answered
    // hides it.
    m_item->set_watcher_present(present);
    if (!present) {
        show_status_icon(true);
        if (!m_status_icon) settle();  // Wayland without a watcher: nowhere to show it
    }
}

void SwitchingTray::show_status_icon(bool shown) {
    // The XEmbed icon is an X11 window: a Wayland desktop has only StatusNotifierItems.
    if (!shown || !GDK_IS_X11_DISPLAY(gdk_display_get_default())) {
        m_status_icon.reset();
    } else if (!m_status_icon) {
        m_status_icon = std::make_unique<StatusIcon>(
            m_config, m_icons, [this] { left_click(); }, m_menu, [this] { settle(); });
    }
}

}  // namespace

std::expected<std::unique_ptr<Tray>, std::string> Tray::create(const TrayConfig& config,
                                                               TrayHandlers handlers,
                                                               std::function<void()> settled) {
    auto icons = load_icon_set();
    if (!icons) {
        return std::unexpected(icons.error());
    }
    auto tray = std::make_unique<SwitchingTray>(config, std::move(handlers), std::move(*icons),
                                                std::move(settled));
    if (auto started = tray->start(); !started) {
        return std::unexpected(started.error());
    }
    return tray;
}

}  // namespace glimra::shell::gtk
