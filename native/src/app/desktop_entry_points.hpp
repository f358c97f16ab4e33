// SPDX-License-Identifier: MIT
#pragma once
// The program's ways in from the desktop: global shortcuts and the tray icon.
#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "app/app.hpp"

namespace glimra::app {

inline const shell::Shortcut print_screen{shell::Shortcut::None, "Print"};
inline const shell::Shortcut alt_shift_a{shell::Shortcut::Alt | shell::Shortcut::Shift, "a"};
inline const shell::Shortcut escape{shell::Shortcut::None, "Escape"};

void on_shortcut(App& app, const shell::Shortcut& shortcut, shell::ShortcutState state);

// Set-up hook: the settings, the two capture shortcuts, then the tray icon.
void set_up_desktop(App& app);

// Main thread: the capture shortcuts the settings name now, in place of those registered.
void register_capture_shortcuts(App& app);

// "Capture area" and, in parentheses, the capture shortcuts that work.
std::string capture_label(const std::vector<shell::Shortcut>& working);
shell::TrayConfig tray_config(const std::vector<shell::Shortcut>& working, bool autostart);
// What the desktop is told once when capture shortcuts could not be registered.
std::optional<platform::Notification> refused_shortcuts_note(
    const std::vector<shell::Shortcut>& refused, const std::vector<shell::Shortcut>& working);
void on_tray_menu(App& app, const std::string& id);

// How often a capture shortcut another program held at start is asked for again: that
// program may let it go at any time (a screenshot tool quits), and nothing says when.
inline constexpr std::chrono::milliseconds shortcut_retry_interval{3000};

}  // namespace glimra::app
