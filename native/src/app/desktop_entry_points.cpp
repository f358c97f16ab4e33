#include "app/desktop_entry_points.hpp"

#include <chrono>
#include <cstdio>

#include "app/capture_flow.hpp"
#include "app/output.hpp"

namespace glimra::app {

void on_shortcut(App& app, const shell::Shortcut& shortcut, shell::ShortcutState state) {
    if (state == shell::ShortcutState::Released) {
        return;
    }
    if (shortcut == escape) {
        app.state.stop_request.store(true);
        return;
    }
    capture_flow(app);
}

shell::TrayConfig tray_config() {
    return {
        .id = "main",
        .tooltip = "Glimra by Tarnby Works",
        .menu = {{"capture", "Capture area   (PrtScn / Alt+Shift+A)"},
                 {"folder", "Open screenshots folder"},
                 {"", ""},
                 {"quit", "Quit Glimra"}},
    };
}

void on_tray_menu(App& app, const std::string& id) {
    if (id == "capture") {
        // Let the menu close before the screen is frozen.
        app.shell.spawn_blocking([&app] {
            app.platform.clock.sleep_for(std::chrono::milliseconds(200));
            if (app.shell.stopping()) return;  // quit chosen meanwhile
            app.shell.post_main([&app] { capture_flow(app); });
        });
    } else if (id == "folder") {
        app.platform.desktop.open_path(save_folder(app.platform.desktop), platform::OpenAs::Folder);
    } else if (id == "quit") {
        app.shell.quit(0);
    }
}

void set_up_desktop(App& app) {
    shell::TrayHandlers handlers{
        .left_click = [&app] { capture_flow(app); },
        .menu_item = [&app](const std::string& id) { on_tray_menu(app, id); },
    };
    if (auto tray = app.shell.create_tray(tray_config(), std::move(handlers)); !tray) {
        std::fprintf(stderr, "could not create the tray icon: %s\n", tray.error().c_str());
    }
    for (const auto& shortcut : {print_screen, alt_shift_a}) {
        if (auto registered = app.shell.register_shortcut(shortcut); !registered) {
            std::fprintf(stderr, "could not register %s: %s\n", shortcut.text().c_str(),
                         registered.error().c_str());
        }
    }
}

}  // namespace glimra::app
