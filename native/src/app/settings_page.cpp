// SPDX-License-Identifier: MIT
#include "app/settings_page.hpp"

#include <algorithm>
#include <cstdio>

#include "app/settings.hpp"

namespace glimra::app {

namespace {

// Opens the settings window and answers its page's commands in JSON. open_settings() makes the
// window hidden, and the page's first request, settings_page_ready(), shows it; a window that
// already exists is told to reload and brought forward instead. Changes go through set_settings(),
// which answers with the state read afresh. app.capture_shortcuts, the shortcuts held by the
// program, decides together with the compositor flag which ones count as taken.
shell::WindowConfig settings_config() {
    shell::WindowConfig window;
    window.label = settings_label;
    window.page = "settings.html";
    window.title = "Glimra settings";
    window.width = 600;
    window.height = 700;
    window.centered = true;
    window.focus = true;
    // Shown once its page asks for the settings: never an empty window, nor keys pressed
    // into a page that has no settings yet.
    window.visible = false;
    return window;
}

std::expected<bool, std::string> taken(App& app, const shell::Shortcut& shortcut) {
    const auto& ours = app.capture_shortcuts;
    // Must come before the trial below, which would either fail on a shortcut of ours or end by
    // unregistering it.
    if (std::find(ours.begin(), ours.end(), shortcut) != ours.end()) return false;
    // Where the compositor owns the keys there is no trial, and the answer is free.
    if (app.shell.compositor_owns_shortcuts()) return false;
    // Whatever the reason for a failed registration, it reads as taken.
    if (auto registered = app.shell.register_shortcut(shortcut); !registered) return true;
    (void)app.shell.unregister_shortcut(shortcut);
    return false;
}

}  // namespace

void open_settings(App& app) {
    auto& shell = app.shell;
    if (!shell.has_window(settings_label)) {
        if (auto made = shell.create_window(settings_config()); !made) {
            std::fprintf(stderr, "could not open the settings: %s\n", made.error().c_str());
            return;
        }
        // Nothing to show or focus yet: settings_page_ready() does both once the page asks.
        return;
    }
    (void)shell.emit_to(settings_label, "settings-reload", "null");
    (void)shell.show(settings_label);
    (void)shell.focus(settings_label);
}

std::expected<core::Json, std::string> settings_page_ready(App& app) {
    auto state = settings_state(app);
    // A window already visible is left alone, so a page that asks again does not pull the focus to
    // itself.
    if (app.shell.has_window(settings_label) && !app.shell.is_visible(settings_label)) {
        (void)app.shell.show(settings_label);
        (void)app.shell.focus(settings_label);
    }
    return state;
}

std::expected<core::Json, std::string> settings_state(App& app) {
    const auto settings = app.settings.get();
    core::Json taken_list = core::Json::array();
    for (const auto& text : {settings.capture_shortcut, settings.second_capture_shortcut}) {
        const auto shortcut = shortcut_from_text(text);
        // Empty and unreadable texts are skipped, not listed as taken.
        if (!shortcut) continue;
        const auto& ours = app.capture_shortcuts;
        // No trial here: a valid shortcut missing from the ones we hold is listed as taken.
        if (!app.shell.compositor_owns_shortcuts() &&
            std::find(ours.begin(), ours.end(), *shortcut) == ours.end()) {
            taken_list.push_back(text);
        }
    }
    return core::Json{
        {"settings", core::Json::parse(core::settings_json(settings))},
        {"autostart", app.platform.desktop.starts_with_desktop()},
        {"compositor", app.shell.compositor_owns_shortcuts()},
        {"path", app.platform.desktop.settings_path()},
        {"taken", taken_list},
    };
}

std::expected<core::Json, std::string> set_settings(App& app, const core::Json& args) {
    const auto it = args.find("settings");
    if (it == args.end() || !it->is_object()) {
        return std::unexpected(std::string("set_settings: expected \"settings\", an object"));
    }
    auto next = core::settings_from_page("set_settings", it->dump());
    if (!next) return std::unexpected(next.error());
    // Settings are written and applied before autostart is touched, so an error from autostart
    // leaves the new settings in force.
    if (auto changed = change_settings(app, *next); !changed) {
        return std::unexpected(changed.error());
    }
    // Optional: when it is missing or not a boolean, autostart stays as it is without an error.
    if (const auto start = args.find("autostart"); start != args.end() && start->is_boolean()) {
        auto& desktop = app.platform.desktop;
        if (start->get<bool>() != desktop.starts_with_desktop()) {
            if (auto set = desktop.set_start_with_desktop(start->get<bool>()); !set) {
                return std::unexpected(set.error());
            }
            // The tick follows what the desktop now reports, not what the page asked for.
            app.shell.set_tray_item_checked("autostart", desktop.starts_with_desktop());
        }
    }
    return settings_state(app);
}

std::expected<core::Json, std::string> check_shortcut(App& app, const core::Json& args) {
    const auto it = args.find("shortcut");
    if (it == args.end() || !it->is_string()) {
        return std::unexpected(std::string("check_shortcut: expected \"shortcut\", a text"));
    }
    const std::string text = it->get<std::string>();
    auto keys = core::parse_shortcut(text);
    // A bad shortcut is a normal answer with its reason; an error is kept for malformed arguments.
    if (!keys) return core::Json{{"valid", false}, {"taken", false}, {"why", keys.error()}};
    auto held = taken(app, shell::Shortcut{keys->modifiers, keys->key});
    if (!held) return std::unexpected(held.error());
    return core::Json{{"valid", true}, {"taken", *held}, {"why", ""}};
}

}  // namespace glimra::app
