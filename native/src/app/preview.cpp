// SPDX-License-Identifier: MIT
#include "app/preview.hpp"

#include <optional>

#include "core/capture_payload.hpp"
#include "core/preview_size.hpp"

namespace glimra::app {

namespace {

// The monitor under the pointer, which during a scrolling capture sits on the captured area.
std::optional<core::Rect> pointer_monitor(App& app) {
    const auto pos = app.platform.input.cursor_position();
    if (!pos) return std::nullopt;
    const auto monitor = app.platform.screen.monitor_at(core::pointer_coordinate(pos->first),
                                                        core::pointer_coordinate(pos->second));
    if (!monitor) return std::nullopt;
    auto geometry = platform::monitor_geometry(app.platform.screen, *monitor);
    if (!geometry || geometry->width == 0 || geometry->height == 0) return std::nullopt;
    return *geometry;
}

std::string preview_title(std::uint32_t width, std::uint32_t height) {
    return "Scrolling capture (" + std::to_string(width) + " x " + std::to_string(height) + ")";
}

shell::WindowConfig preview_config(std::uint32_t width, std::uint32_t height) {
    shell::WindowConfig preview;
    preview.label = preview_label;
    preview.page = "preview.html";
    preview.title = preview_title(width, height);
    preview.width = 900;  // logical; replaced below when the monitor is known
    preview.height = 760;
    preview.visible = false;  // shown once placed
    preview.centered = true;
    preview.focus = true;
    return preview;
}

}  // namespace

std::expected<void, std::string> show_preview(App& app, std::uint32_t width, std::uint32_t height) {
    auto& shell = app.shell;
    if (shell.has_window(preview_label)) {
        // A page that is up already loads the new image and note itself; the title names
        // the image it shows now.
        (void)shell.set_title(preview_label, preview_title(width, height));
        (void)shell.emit_to(preview_label, "preview-reload", "null");
        (void)shell.show(preview_label);
        (void)shell.focus(preview_label);
        return {};
    }
    if (auto made = shell.create_window(preview_config(width, height)); !made) {
        return std::unexpected(made.error());
    }
    if (const auto monitor = pointer_monitor(app)) {
        const core::Rect place = core::preview_window_rect(width, height, *monitor);
        (void)shell.set_size(preview_label, place.width, place.height);
        (void)shell.set_position(preview_label, place.x, place.y);
    }
    (void)shell.show(preview_label);
    (void)shell.focus(preview_label);
    return {};
}

}  // namespace glimra::app
