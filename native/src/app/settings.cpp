// SPDX-License-Identifier: MIT
#include "app/settings.hpp"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "app/desktop_entry_points.hpp"
#include "app/output.hpp"

namespace glimra::app {

namespace {

// Keeps app.settings in step with the settings file. read() turns the file into settings, and
// apply() stores them and registers the capture shortcuts again when either text changed. Both the
// file watcher and the settings page end in apply(); only the first load stores directly. The
// texts in app.settings_reported, shared by read() and report(), keep a problem from being told
// twice.
static_assert(unsigned(core::ShortcutKeys::Shift) == unsigned(shell::Shortcut::Shift) &&
              unsigned(core::ShortcutKeys::Ctrl) == unsigned(shell::Shortcut::Ctrl) &&
              unsigned(core::ShortcutKeys::Alt) == unsigned(shell::Shortcut::Alt) &&
              unsigned(core::ShortcutKeys::Super) == unsigned(shell::Shortcut::Super));

// Says each problem once in the program's life: a file saved again with the same fault is
// not news.
void report(App& app, const std::string& path, const core::ReadSettings& read) {
    std::vector<std::string> news;
    for (const auto& problem : read.problems) {
        const std::string text = core::problem_text(path, problem);
        // Compared by the whole text, path included, so a different fault in the same file is
        // still told.
        if (std::find(app.settings_reported.begin(), app.settings_reported.end(), text) !=
            app.settings_reported.end()) {
            continue;
        }
        app.settings_reported.push_back(text);
        std::fprintf(stderr, "settings: %s\n", text.c_str());
        news.push_back(text);
    }
    if (news.empty()) return;
    std::string body = news.size() == 1 ? "A line of the settings was not used: "
                                        : "Lines of the settings were not used: ";
    for (std::size_t i = 0; i < news.size(); ++i) body += (i ? "; " : "") + news[i];
    app.platform.desktop.notify_replacing({.tag = "settings", .summary = "Glimra", .body = body});
}

core::Settings read(App& app) {
    auto file = app.platform.desktop.read_settings();
    // An error keeps the current settings and goes to standard error only, while an empty optional
    // further down means plain defaults.
    if (!file) {
        const std::string text = app.platform.desktop.settings_path() + ": " + file.error();
        if (std::find(app.settings_reported.begin(), app.settings_reported.end(), text) ==
            app.settings_reported.end()) {
            app.settings_reported.push_back(text);
            std::fprintf(stderr, "settings: %s\n", text.c_str());
        }
        return app.settings.get();  // unreadable now: what was read before stays
    }
    if (!*file) return core::Settings{};
    const auto parsed = core::settings_from(**file);
    report(app, app.platform.desktop.settings_path(), parsed);
    return parsed.settings;
}

void apply(App& app, const core::Settings& next) {
    const core::Settings before = app.settings.get();
    // Stored first, so the new texts are already in the app when the shortcuts are registered.
    app.settings.set(next);
    if (before.capture_shortcut != next.capture_shortcut ||
        before.second_capture_shortcut != next.second_capture_shortcut) {
        register_capture_shortcuts(app);
    }
}

}  // namespace

std::optional<shell::Shortcut> shortcut_from_text(const std::string& text) {
    if (text.empty()) return std::nullopt;
    auto keys = core::parse_shortcut(text);
    if (!keys) return std::nullopt;
    // The modifier bits pass over unchanged, which is why the static_assert above ties the two
    // enums together.
    return shell::Shortcut{keys->modifiers, keys->key};
}

void load_settings(App& app) {
    // Not through apply(), which could register shortcuts too early.
    app.settings.set(read(app));
    app.platform.desktop.watch_settings([&app] { reload_settings(app); });
}

void reload_settings(App& app) {
    apply(app, read(app));
}

std::expected<void, std::string> change_settings(App& app, const core::Settings& settings) {
    // The file comes first: when the write fails, the running settings stay as they were.
    if (auto written = app.platform.desktop.write_settings(core::settings_entries(settings));
        !written) {
        return written;
    }
    apply(app, settings);
    return {};
}

std::string effective_save_folder(App& app) {
    std::string folder = app.settings.get().save_folder;
    if (folder.empty()) return save_folder(app.platform.desktop);
    // With the home folder /home/me, "~/Shots" becomes /home/me/Shots. A form such as
    // "~other/Shots" is not expanded.
    if (folder == "~" || folder.starts_with("~/")) {
        folder = app.platform.desktop.profile_folder().value_or("") + folder.substr(1);
    }
    std::error_code ignored;
    // The path is returned even when the folder could not be made.
    std::filesystem::create_directories(folder, ignored);
    return folder;
}

}  // namespace glimra::app
