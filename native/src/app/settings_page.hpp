// SPDX-License-Identifier: MIT
#pragma once
// The settings page: its window, and the commands it calls.
#include <expected>
#include <string>

#include "app/app.hpp"
#include "core/commands.hpp"

namespace glimra::app {

inline constexpr const char* settings_label = "settings";

// Main thread: shows the settings window, made on first use.
void open_settings(App& app);

// {"settings": {...}, "autostart": bool, "compositor": bool (the compositor owns the keys),
//  "path": the settings file, "taken": [the shortcuts another program holds]}
std::expected<core::Json, std::string> settings_state(App& app);

// get_settings: the state, and the window shown if it waited for its page.
std::expected<core::Json, std::string> settings_page_ready(App& app);

// set_settings {"settings": {...}, "autostart": bool}: kept in the file and applied; answers
// the state as settings_state does.
std::expected<core::Json, std::string> set_settings(App& app, const core::Json& args);

// check_shortcut {"shortcut": "Ctrl+Alt+P"}: {"valid": bool, "taken": bool, "why": text}. A
// shortcut of ours is free; another is tried and let go at once.
std::expected<core::Json, std::string> check_shortcut(App& app, const core::Json& args);

}  // namespace glimra::app
