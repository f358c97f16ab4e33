// SPDX-License-Identifier: MIT
#pragma once
// The tray icon as a StatusNotifierItem of our own: the org.kde.StatusNotifierItem object, its
// well-known name, the dbusmenu menu, and registration with the StatusNotifierWatcher.
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "shell/gtk/tray_menu.hpp"
#include "shell/gtk/tray_support.hpp"

namespace glimra::shell::gtk::tray_detail {

inline constexpr const char* sni_watcher_name = "org.kde.StatusNotifierWatcher";
inline constexpr const char* sni_object_path = "/StatusNotifierItem";
inline constexpr const char* sni_menu_path = "/MenuBar";

struct SniEvents {
    std::function<void()> activate;                  // host: primary (left) click
    std::function<void(int x, int y)> context_menu;  // host wants the item to show its menu
    std::function<void(bool accepted)> registered;   // the watcher's answer to our registration
};

class SniItem {
public:
    // Exports the item and menu on `connection` and asks for the item's bus name.
    static std::expected<std::unique_ptr<SniItem>, std::string> create(GDBusConnection* connection,
                                                                       const TrayConfig& config,
                                                                       const IconSet& icons,
                                                                       SniEvents events,
                                                                       MenuCallback on_menu_item);
    ~SniItem() = default;
    SniItem(const SniItem&) = delete;
    SniItem& operator=(const SniItem&) = delete;

    // Registers with the watcher whenever one is present and the bus name is ours.
    void set_watcher_present(bool present);
    [[nodiscard]] const std::string& bus_name() const { return m_bus_name; }
    void set_checked(std::string_view id, bool checked) { m_menu.set_checked(id, checked); }
    // The ToolTip property, and NewToolTip for hosts that show it.
    void set_tooltip(const std::string& tooltip);
    void set_label(std::string_view id, const std::string& label) { m_menu.set_label(id, label); }

    // For the D-Bus vtable.
    GVariant* property(const char* name) const;
    void call(const char* method, GVariant* parameters, GDBusMethodInvocation* invocation);
    void name_acquired();
    void name_lost();
    void registration_answered(bool accepted);

private:
    SniItem(GDBusConnection* connection, const TrayConfig& config, const IconSet& icons,
            SniEvents events, MenuCallback on_menu_item);
    void try_register();

    GObjectPtr<GDBusConnection> m_connection;
    std::string m_bus_name;
    std::string m_id;
    std::string m_title;
    std::string m_tooltip;
    GVariantPtr m_pixmaps;
    SniEvents m_events;
    DbusMenu m_menu;
    ExportedObject m_object;
    OwnedName m_name;
    bool m_name_owned = false;
    bool m_watcher_present = false;
    std::unique_ptr<Cancellable> m_registration;  // last: cancelled before anything else goes
};

}  // namespace glimra::shell::gtk::tray_detail
