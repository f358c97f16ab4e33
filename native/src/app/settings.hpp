// SPDX-License-Identifier: MIT
#pragma once
// The settings file in the running program: read at start, read again when it changes, written
// when the settings page changes something.
#include <expected>
#include <string>

#include "app/app.hpp"

namespace glimra::app {

// Main thread, before the shortcuts are registered: reads the file and keeps what it says. A
// line that cannot be used is reported once, on standard error and in a notification; the rest
// applies.
void load_settings(App& app);

// Main thread: the file changed on disk. Reads it again and applies what changed.
void reload_settings(App& app);

// Main thread: keeps `settings` in the file and applies them.
std::expected<void, std::string> change_settings(App& app, const core::Settings& settings);

// The capture shortcut written in settings, as the shortcut service takes it.
std::optional<shell::Shortcut> shortcut_from_text(const std::string& text);

// The folder saves go to: the settings' (with ~ for the home folder), else the Glimra folder
// under Pictures; created if missing.
std::string effective_save_folder(App& app);

}  // namespace glimra::app
