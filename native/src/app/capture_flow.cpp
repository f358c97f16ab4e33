#include "app/capture_flow.hpp"

#include <cstdio>

#include "app/config.hpp"
#include "core/bmp.hpp"
#include "core/capture_payload.hpp"

namespace glimra::app {

namespace {

void print_error(const char* prefix, const core::CaptureError& error) {
    std::fprintf(stderr, "%s%s\n", prefix, error.display().c_str());
}

// The monitor under the pointer, else the first one there is.
std::optional<platform::MonitorHandle> monitor_under_pointer(App& app) {
    auto& screen = app.platform.screen;
    std::int32_t px = 0, py = 0;
    if (auto pos = app.platform.input.cursor_position()) {
        px = core::pointer_coordinate(pos->first);
        py = core::pointer_coordinate(pos->second);
    }
    if (auto monitor = screen.monitor_at(px, py)) {
        return *monitor;
    }
    auto all = screen.monitors();
    if (!all) {
        print_error("no monitor: ", all.error());
        return std::nullopt;
    }
    if (all->empty()) {
        return std::nullopt;
    }
    return all->front();
}

bool shows_monitor(App& app, const core::Rect& monitor) {
    const auto frozen = app.state.frozen_capture.get();
    return frozen && frozen->x == monitor.x && frozen->y == monitor.y &&
           frozen->width == monitor.width && frozen->height == monitor.height;
}

}  // namespace

void capture_flow(App& app) {
    if (app.state.scroll_running.load() || app.dialogs_open.load() > 0 ||
        app.overlay_aside.load()) {
        return;
    }
    const auto monitor = monitor_under_pointer(app);
    if (!monitor) {
        return;
    }
    auto& screen = app.platform.screen;
    const auto geometry = platform::monitor_geometry(screen, *monitor);
    if (!geometry) {
        print_error("monitor info: ", geometry.error());
        return;
    }
    // A capture of the shown overlay would freeze Glimra itself and throw the user's work
    // away: on its monitor the overlay only comes back to the front; elsewhere it goes first.
    if (app.shell.is_visible(overlay_label)) {
        if (shows_monitor(app, *geometry)) {
            overlay_ready(app);
            return;
        }
        hide_overlay(app);
    }
    const float scale = screen.monitor_scale(*monitor);
    auto image = platform::grab_monitor(screen, *monitor);
    if (!image) {
        print_error("capture failed: ", image.error());
        return;
    }
    auto bmp = core::encode_bmp(*image);
    app.state.frozen_image_bytes.set(
        core::share_bytes(bmp ? std::move(*bmp) : std::vector<std::uint8_t>{}));
    app.state.frozen_capture.set(core::FrozenCapture{std::move(*image), geometry->x, geometry->y,
                                                     geometry->width, geometry->height, scale});

    auto& shell = app.shell;
    if (!shell.has_window(overlay_label)) {
        return;
    }
    (void)shell.set_position(overlay_label, geometry->x, geometry->y);
    (void)shell.set_size(overlay_label, geometry->width, geometry->height);
    (void)shell.emit("capture-ready",
                     core::capture_ready_payload(geometry->x, geometry->y, geometry->width,
                                                 geometry->height, scale));
}

void overlay_ready(App& app) {
    (void)bring_overlay_back(app);
}

void hide_overlay(App& app) {
    app.overlay_aside = false;
    auto& shell = app.shell;
    if (!shell.has_window(overlay_label)) {
        return;
    }
    (void)shell.hide(overlay_label);
    (void)shell.emit("overlay-hidden", "null");
}

bool set_overlay_aside(App& app) {
    const bool aside =
        app.shell.has_window(overlay_label) && app.shell.hide(overlay_label).has_value();
    app.overlay_aside = aside;
    return aside;
}

bool bring_overlay_back(App& app) {
    app.overlay_aside = false;
    auto& shell = app.shell;
    if (!shell.has_window(overlay_label) || !shell.show(overlay_label)) {
        return false;
    }
    (void)shell.set_always_on_top(overlay_label, true);
    (void)shell.focus(overlay_label);
    return true;
}

}  // namespace glimra::app
