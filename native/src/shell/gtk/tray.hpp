// SPDX-License-Identifier: MIT
#pragma once
// The tray icon: a StatusNotifierItem of our own over D-Bus with a dbusmenu menu, and a
// GtkStatusIcon (XEmbed) while no StatusNotifierWatcher is running.
#include <expected>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "shell/shell.hpp"

namespace glimra::shell::gtk {

class Tray {
public:
    // Main thread. Icons come from the embedded icon set. `settled` runs once, on the main
    // thread, when the icon is up (a watcher took the item, or a system tray embedded it) or no
    // tray host runs that could show it.
    static std::expected<std::unique_ptr<Tray>, std::string> create(
        const TrayConfig& config, TrayHandlers handlers, std::function<void()> settled = {});
    virtual ~Tray() = default;
    // The state of a check item of the menu, in both forms of the menu.
    virtual void set_checked(std::string_view id, bool checked) = 0;
    // The tooltip of whichever icon shows, and of the one that may show later.
    virtual void set_tooltip(const std::string& tooltip) = 0;
    // An item's label, in both forms of the menu.
    virtual void set_label(std::string_view id, const std::string& label) = 0;
};

}  // namespace glimra::shell::gtk
