#pragma once
// The tray icon: a StatusNotifierItem of our own over D-Bus with a dbusmenu menu, and a
// GtkStatusIcon (XEmbed) while no StatusNotifierWatcher is running.
#include <expected>
#include <memory>
#include <string>
#include <string_view>

#include "shell/shell.hpp"

namespace glimra::shell::gtk {

class Tray {
public:
    // Main thread. Icons come from the embedded icon set.
    static std::expected<std::unique_ptr<Tray>, std::string> create(const TrayConfig& config,
                                                                    TrayHandlers handlers);
    virtual ~Tray() = default;
    // The state of a check item of the menu, in both forms of the menu.
    virtual void set_checked(std::string_view id, bool checked) = 0;
};

}  // namespace glimra::shell::gtk
