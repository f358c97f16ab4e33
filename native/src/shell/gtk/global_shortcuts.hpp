// SPDX-License-Identifier: MIT
#pragma once
// System-wide shortcuts on X11: XGrabKey on the root window, events through a GDK filter.
#include <expected>
#include <functional>
#include <memory>
#include <string>

#include "shell/shell.hpp"

namespace glimra::shell::gtk {

class GlobalShortcuts {
public:
    using Handler = std::function<void(const Shortcut&, ShortcutState)>;

    // Main thread, after gtk_init.
    explicit GlobalShortcuts(Handler handler);
    ~GlobalShortcuts();
    GlobalShortcuts(const GlobalShortcuts&) = delete;
    GlobalShortcuts& operator=(const GlobalShortcuts&) = delete;

    // The error text says why (for example another client already grabbed the key).
    std::expected<void, std::string> add(const Shortcut& shortcut);
    std::expected<void, std::string> remove(const Shortcut& shortcut);

    // A key event that a window of ours received because it holds the keyboard, where the
    // root grabs cannot see it. True when it was a shortcut (and so taken from the window).
    bool take_window_key(unsigned keycode, unsigned state, unsigned long time, bool press);

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

}  // namespace glimra::shell::gtk
