// SPDX-License-Identifier: MIT
#include "app/hud_window.hpp"

namespace glimra::app {

// Sets up and drives the small window that shows a capture's status. show_hud_window creates it
// once and reuses it afterwards, while hide_hud_window only hides it, so the next show needs no
// new window. Size and position are set before the window is shown, so it does not first appear in
// its old place.
shell::WindowConfig hud_window_config() {
    shell::WindowConfig hud;
    hud.label = hud_label;
    hud.page = "hud.html";
    hud.title = "Glimra";
    hud.width = 470;
    hud.height = 50;
    hud.visible = false;
    hud.decorations = false;
    hud.shadow = false;
    hud.resizable = false;
    hud.transparent = true;
    hud.always_on_top = true;
    hud.skip_taskbar = true;
    hud.focus = false;
    hud.focusable = false;
    hud.click_through = true;
    hud.shape = shell::WindowConfig::Shape::Pill;
    return hud;
}

void show_hud_window(App& app, const core::Rect& rect) {
    auto& shell = app.shell;
    // If creation fails there is nothing to place or show; the next call finds no window and tries
    // again.
    if (!shell.has_window(hud_label) && !shell.create_window(hud_window_config())) {
        return;
    }
    (void)shell.set_size(hud_label, rect.width, rect.height);
    (void)shell.set_position(hud_label, rect.x, rect.y);
    (void)shell.set_focusable(hud_label, false);
    (void)shell.show(hud_label);
}

void hide_hud_window(App& app) {
    if (app.shell.has_window(hud_label)) {
        (void)app.shell.hide(hud_label);
    }
}

}  // namespace glimra::app
