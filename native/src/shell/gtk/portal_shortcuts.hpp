// SPDX-License-Identifier: MIT
#pragma once
// System-wide shortcuts on a Wayland desktop through org.freedesktop.portal.GlobalShortcuts
// (KDE Plasma's portal, for one). The portal binds the shortcuts a session is created with,
// with no dialog, so every change makes the session anew with the whole list; its fixed token
// keeps the desktop's record of the bindings (and whatever the user changed there) the same
// on every start.
#include <expected>
#include <functional>
#include <memory>
#include <string>

#include "shell/shell.hpp"

namespace glimra::shell::gtk {

class PortalShortcuts {
public:
    using Handler = std::function<void(const Shortcut&, ShortcutState)>;

    // Main thread. Null when no GlobalShortcuts portal answers on the session bus.
    static std::unique_ptr<PortalShortcuts> open(Handler handler);
    ~PortalShortcuts();
    PortalShortcuts(const PortalShortcuts&) = delete;
    PortalShortcuts& operator=(const PortalShortcuts&) = delete;

    // Main thread; waits for the portal's answer. The error says why it did not bind.
    std::expected<void, std::string> add(const Shortcut& shortcut);
    std::expected<void, std::string> remove(const Shortcut& shortcut);

    struct Impl;

private:
    explicit PortalShortcuts(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> m_impl;
};

// The trigger as the portal's shortcut syntax spells it: "SHIFT+ALT+a", "Print".
std::string portal_trigger(const Shortcut& shortcut);
// A stable id for the shortcut within the session: "capture-alt-shift-a".
std::string portal_id(const Shortcut& shortcut);

}  // namespace glimra::shell::gtk
