// SPDX-License-Identifier: MIT
#include "app/desktop_entry_points.hpp"

#include <algorithm>
#include <chrono>
#include <cstdio>

#include "app/capture_flow.hpp"
#include "app/cli_capture.hpp"
#include "app/output.hpp"
#include "app/settings.hpp"
#include "app/settings_page.hpp"

namespace glimra::app {

// Turns shortcuts and tray clicks into captures, settings changes or quitting. set_up_desktop
// loads the settings, registers the shortcuts and then creates the tray, whose handlers lead to
// capture_flow and on_tray_menu. Registration and the timed retry share app.capture_shortcuts, the
// keys held now, and app.shortcut_retry_due, which marks a pending timer. When the retry gains a
// key that was refused before, it relabels the tray's capture entry.
void on_shortcut(App& app, const shell::Shortcut& shortcut, shell::ShortcutState state) {
    if (state == shell::ShortcutState::Released) {
        return;
    }
    // Escape raises the stop flag and starts nothing; any other shortcut that arrives here starts
    // a capture.
    if (shortcut == escape) {
        app.state.stop_request.store(true);
        return;
    }
    capture_flow(app);
}

// For two shortcuts whose texts are X and Y the label is "Capture area   (X / Y)". The first
// shortcut brings the opening parenthesis, so an empty list must also go without the closing one.
std::string capture_label(const std::vector<shell::Shortcut>& working) {
    std::string label = "Capture area";
    for (std::size_t i = 0; i < working.size(); ++i) {
        label += (i == 0 ? "   (" : " / ") + working[i].text();
    }
    return working.empty() ? label : label + ")";
}

// on_tray_menu compares against these ids, so a change here needs the same change there. "capture"
// and "autostart" are also used later to relabel and tick their entries.
shell::TrayConfig tray_config(const std::vector<shell::Shortcut>& working, bool autostart) {
    return {
        .id = "main",
        .tooltip = "Glimra: click or Print Screen to capture",
        .menu = {{"capture", capture_label(working)},
                 {"capture-3", "Capture in 3 s"},
                 {"capture-10", "Capture in 10 s"},
                 {"capture-screen", "Capture whole screen"},
                 {"folder", "Open screenshots folder"},
                 {"settings", "Settings..."},
                 {"autostart", "Start with the desktop", autostart},
                 {"", ""},
                 {"quit", "Quit Glimra"}},
    };
}

std::optional<platform::Notification> refused_shortcuts_note(
    const std::vector<shell::Shortcut>& refused, const std::vector<shell::Shortcut>& working) {
    if (refused.empty()) {
        return std::nullopt;
    }
    // One refused key X with Y still working gives "X is in use by another program: capture with Y
    // or the tray icon". With X and Y both refused it reads "X and Y are in use by other programs:
    // capture with a click on the tray icon".
    std::string body;
    for (std::size_t i = 0; i < refused.size(); ++i) {
        body += (i == 0 ? "" : " and ") + refused[i].text();
    }
    body += refused.size() == 1 ? " is in use by another program: capture with "
                                : " are in use by other programs: capture with ";
    for (const auto& shortcut : working) {
        body += shortcut.text() + " or ";
    }
    body += working.empty() ? "a click on the tray icon" : "the tray icon";
    return platform::Notification{.tag = "shortcuts", .summary = "Glimra", .body = body};
}

namespace {

// Every monitor into the save folder, the file named in a notification that opens its folder.
void capture_whole_screen(App& app) {
    cli_capture(app, core::CaptureRequest{}, [&app](core::CaptureAnswer answer, core::SharedBytes) {
        // front() below needs at least one path, so an empty list leaves here even if the answer
        // is marked ok.
        if (!answer.ok || answer.paths.empty()) {
            app.platform.desktop.notify("Glimra", "Something went wrong: " + answer.error);
            return;
        }
        app.platform.desktop.notify_replacing(saved_note(answer.paths.front(), false));
    });
}

void toggle_autostart(App& app) {
    auto& desktop = app.platform.desktop;
    // The new value is the opposite of what the desktop reports at this moment, so no second copy
    // of the state has to be kept in step.
    if (auto changed = desktop.set_start_with_desktop(!desktop.starts_with_desktop()); !changed) {
        std::fprintf(stderr, "could not change starting with the desktop: %s\n",
                     changed.error().c_str());
        desktop.notify("Glimra", "Something went wrong: " + changed.error());
    }
    // The check mark shows what is on disk now, whatever happened.
    app.shell.set_tray_item_checked("autostart", desktop.starts_with_desktop());
}

}  // namespace

void on_tray_menu(App& app, const std::string& id) {
    if (id == "capture") {
        // Let the menu close before the screen is frozen.
        app.shell.spawn_blocking([&app] {
            // The pause is slept in a background task, which leaves the main thread free
            // meanwhile; the capture itself is then posted back to the main thread.
            app.platform.clock.sleep_for(std::chrono::milliseconds(200));
            if (app.shell.stopping()) return;  // quit chosen meanwhile
            app.shell.post_main([&app] { capture_flow(app); });
        });
    } else if (id == "capture-3" || id == "capture-10") {
        // Both delayed entries share this branch, so the id also picks the length: "capture-3"
        // waits 3 seconds and "capture-10" waits 10.
        after_countdown(app, std::chrono::seconds(id == "capture-3" ? 3 : 10),
                        [&app] { capture_flow(app); });
    } else if (id == "capture-screen") {
        app.shell.spawn_blocking([&app] {
            app.platform.clock.sleep_for(std::chrono::milliseconds(200));
            if (app.shell.stopping()) return;
            app.shell.post_main([&app] { capture_whole_screen(app); });
        });
    } else if (id == "settings") {
        open_settings(app);
    } else if (id == "folder") {
        app.platform.desktop.open_path(effective_save_folder(app), platform::OpenAs::Folder);
    } else if (id == "autostart") {
        toggle_autostart(app);
    } else if (id == "quit") {
        app.shell.quit(0);
    }
}

namespace {

// The working and the refused, in the settings' order.
struct Registered {
    std::vector<shell::Shortcut> working;
    std::vector<shell::Shortcut> refused;
};

// The capture shortcuts the settings ask for, in their order, each once.
std::vector<shell::Shortcut> wanted_shortcuts(App& app) {
    std::vector<shell::Shortcut> wanted;
    const auto settings = app.settings.get();
    for (const auto& text : {settings.capture_shortcut, settings.second_capture_shortcut}) {
        // Text that does not parse as a shortcut is skipped without a message, so the result can
        // hold two shortcuts, one or none.
        const auto shortcut = shortcut_from_text(text);
        if (shortcut && std::find(wanted.begin(), wanted.end(), *shortcut) == wanted.end()) {
            wanted.push_back(*shortcut);  // the same key twice is one shortcut
        }
    }
    return wanted;
}

// Everything held is released before anything is registered, so a key dropped from the settings
// stops working. Afterwards app.capture_shortcuts lists just the keys that registered in this
// round, and the refused ones are returned for the note and the retry.
Registered register_from_settings(App& app) {
    Registered out;
    for (const auto& shortcut : app.capture_shortcuts) {
        (void)app.shell.unregister_shortcut(shortcut);
    }
    app.capture_shortcuts.clear();
    for (const auto& shortcut : wanted_shortcuts(app)) {
        if (auto registered = app.shell.register_shortcut(shortcut); !registered) {
            std::fprintf(stderr, "could not register %s: %s\n", shortcut.text().c_str(),
                         registered.error().c_str());
            out.refused.push_back(shortcut);
        } else {
            out.working.push_back(shortcut);
        }
    }
    app.capture_shortcuts = out.working;
    return out;
}

// Every few seconds while a capture shortcut the settings ask for is another program's (that
// program may let it go at any time, and nothing says when): once it is Glimra's, the tray's
// capture entry names it again. A failure again says nothing: it was said once already.
void retry_refused_later(App& app) {
    // One timer is enough: the settings can be applied again while a retry is pending, and each
    // call would otherwise start a chain of its own.
    if (app.shortcut_retry_due) return;
    app.shortcut_retry_due = true;
    app.shell.post_main_after(shortcut_retry_interval, [&app] {
        // Cleared before the work, because the call at the end of this task would otherwise return
        // at once and the retries would stop.
        app.shortcut_retry_due = false;
        // Read afresh on each run, so the keys tried are those the settings name now, not those
        // named when the timer was started.
        const auto wanted = wanted_shortcuts(app);
        auto& held = app.capture_shortcuts;
        const auto holds = [&held](const shell::Shortcut& s) {
            return std::find(held.begin(), held.end(), s) != held.end();
        };
        bool gained = false;
        bool missing = false;
        for (const auto& shortcut : wanted) {
            if (holds(shortcut)) continue;
            if (app.shell.register_shortcut(shortcut)) {
                held.push_back(shortcut);
                gained = true;
            } else {
                missing = true;
            }
        }
        if (gained) {
            // Gained keys were appended, so the list may be out of order. With A and B wanted and
            // only B held, gaining A gives B, A; rebuilding from the wanted list makes it A, B,
            // the order the label shows.
            std::vector<shell::Shortcut> ordered;
            for (const auto& shortcut : wanted) {
                if (holds(shortcut)) ordered.push_back(shortcut);
            }
            held = std::move(ordered);
            app.shell.set_tray_item_label("capture", capture_label(held));
        }
        // The chain of timers ends once every wanted key is held; one that is still refused starts
        // the next wait.
        if (missing) retry_refused_later(app);
    });
}

}  // namespace

// Does nothing where the compositor owns the keys. Unlike at set-up, a refusal here brings no
// desktop notification: it goes to stderr, the tray label leaves the key out, and the retry takes
// over.
void register_capture_shortcuts(App& app) {
    if (app.shell.compositor_owns_shortcuts()) return;
    const auto registered = register_from_settings(app);
    app.shell.set_tray_item_label("capture", capture_label(registered.working));
    if (!registered.refused.empty()) retry_refused_later(app);
}

void set_up_desktop(App& app) {
    // Shortcuts first, so the tray's capture entry names only those that work.
    load_settings(app);
    // Stays empty when the compositor owns the keys. The tray label then names no key, and neither
    // the note nor the retry below is triggered.
    Registered shortcuts;
    if (app.shell.compositor_owns_shortcuts()) {
        std::fputs(
            "shortcuts: the compositor owns the keys; bind Print and Alt+Shift+A to "
            "'glimra --capture' there (glimra --help shows how for sway)\n",
            stderr);
    } else {
        shortcuts = register_from_settings(app);
    }
    shell::TrayHandlers handlers{
        .left_click = [&app] { capture_flow(app); },
        .menu_item = [&app](const std::string& id) { on_tray_menu(app, id); },
    };
    const auto config = tray_config(shortcuts.working, app.platform.desktop.starts_with_desktop());
    // A tray that cannot be created is reported and set-up goes on, so the shortcuts registered
    // above stay in use.
    if (auto tray = app.shell.create_tray(config, std::move(handlers)); !tray) {
        std::fprintf(stderr, "could not create the tray icon: %s\n", tray.error().c_str());
    }
    // Otherwise only a terminal would say why a key does nothing.
    if (auto note = refused_shortcuts_note(shortcuts.refused, shortcuts.working)) {
        app.platform.desktop.notify_replacing(*note);
    }
    if (!shortcuts.refused.empty()) retry_refused_later(app);
}

}  // namespace glimra::app
