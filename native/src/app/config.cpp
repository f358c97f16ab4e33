// SPDX-License-Identifier: MIT
#include "app/config.hpp"

#include "core/version.hpp"

namespace glimra::app {

// Describes the program to the shell: the product's identity and its one start-up window, the
// overlay, which covers the monitor and stays on top but begins hidden. The pill's window is not
// in the list, because show_hud_window creates it when it is first needed.
shell::AppConfig app_config() {
    shell::WindowConfig overlay;
    overlay.label = overlay_label;
    overlay.page = "overlay.html";
    overlay.title = "Glimra";
    overlay.width = 800;
    overlay.height = 600;
    overlay.visible = false;
    overlay.decorations = false;
    overlay.shadow = false;
    overlay.resizable = false;
    overlay.transparent = false;
    overlay.always_on_top = true;
    overlay.skip_taskbar = true;
    overlay.focus = false;
    overlay.hold_keyboard = true;
    overlay.cover_monitor = true;
    overlay.pointer_pixels = true;
    overlay.backdrop = true;
    // The list takes a copy of the overlay's settings, so each of them has to be set before this
    // point.
    return shell::AppConfig{
        .product_name = "Glimra",
        .version = std::string(core::program_version),
        .identifier = "works.tarnby.glimra",
        .maker = "Tarnby Works",
        .description = "Glimra by Tarnby Works: fast, private screenshots",
        .windows = {overlay},
    };
}

}  // namespace glimra::app
