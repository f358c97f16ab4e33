// SPDX-License-Identifier: MIT
#include "app/capture_flow.hpp"

#include <cstdio>

#include "app/config.hpp"
#include "core/bridge_message.hpp"
#include "core/capture_payload.hpp"
#include "core/image_protocol.hpp"
#include "core/screen_windows.hpp"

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

// The monitor's B,G,R,X rows as the screen hands them out (on X11 its shared segment, else a
// pooled buffer), so that no capture faults in fresh memory or copies the rows again.
std::expected<core::BgrxFrame, core::CaptureError> grab_frame(App& app, const core::Rect& monitor) {
    return platform::grab_monitor_frame(app.platform.screen, monitor, app.frame_buffers);
}

// Nothing reads the frozen pixels once the overlay has gone (the page drops its image too,
// and a new capture brings its own); a 4K frame is 33 MB. The geometry stays, for the
// scrolling capture and the pins.
void release_frozen_pixels(App& app) {
    app.state.frozen_image_bytes.set({});
    if (auto frozen = app.state.frozen_capture.get()) {
        frozen->image = {};
        app.state.frozen_capture.set(std::move(frozen));
    }
    app.frame_buffers.keep_one();
}

}  // namespace

void capture_flow(App& app) {
    if (app.state.scroll_running.load() && app.state.capture_key_stops.load()) {
        app.state.stop_by_request.store(true);
        app.state.stop_request.store(true);
        return;
    }
    if (app.state.scroll_running.load() || app.dialogs_open.load() > 0 ||
        (app.overlay_aside.load() && !app.aside_until_done.load())) {
        return;
    }
    // A copy still encoding has the page's image already: its overlay is done, and the page
    // is told so before the new capture.
    if (app.overlay_aside.load()) hide_overlay(app);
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
            (void)bring_overlay_back(app);
            return;
        }
        hide_overlay(app);
    }
    const float scale = screen.monitor_scale(*monitor);
    auto frame = grab_frame(app, *geometry);
    if (!frame) {
        print_error("capture failed: ", frame.error());
        return;
    }
    // The windows as the frozen frame shows them, for the page's outline and window click.
    const auto windows = core::windows_on_monitor(screen.windows(), *geometry);
    app.state.frozen_image_bytes.set({});  // made when a page asks for it
    app.state.frozen_capture.set(core::FrozenCapture{*frame, geometry->x, geometry->y,
                                                     geometry->width, geometry->height, scale});
    app.frozen_requested = false;

    auto& shell = app.shell;
    // A page's export of this monitor is at most that; the engine holds a body whole before
    // it reaches the program, so only its declared length can stop it earlier.
    shell.set_body_limit(core::export_body_limit(geometry->width, geometry->height));
    // A request before the overlay exists (the start makes it once the tray is up) is served
    // as soon as it does: made now, after the grab, so the frame is the one of the press.
    shell.make_windows_now();
    if (!shell.has_window(overlay_label)) {
        return;
    }
    (void)shell.set_position(overlay_label, geometry->x, geometry->y);
    (void)shell.set_size(overlay_label, geometry->width, geometry->height);
    // The frozen image goes on screen natively at once, dimmed as the page dims it; the page
    // gets the same pixels meanwhile and takes over once it has drawn them (`overlay_ready`).
    // The page is told while the window is still hidden, as "overlay-hidden" is told after a
    // hide: the engine was seen to run a script sent to the hidden page after one sent once
    // the page was shown, and the page must hear of the hide before the new capture.
    // Without a picture there is nothing to show, and the page will not load one either.
    // With the picture up, the page gets the pixels as "frozen-frame" in shared memory, made
    // ready while the window shows, instead of loading 33 MB (at 4K) through the image
    // scheme; the number pairs the two events, which may reach the page in either order.
    // Such a page says it is ready only once it has drawn in a shown window.
    const bool backdrop =
        frame->valid() && shell.set_backdrop(overlay_label, *frame, overlay_dim).has_value();
    const auto capture = ++app.captures;
    const bool shared = backdrop && shell.takes_frames(overlay_label);
    (void)shell.emit(
        "capture-ready",
        core::capture_ready_payload(geometry->x, geometry->y, geometry->width, geometry->height,
                                    scale, shared ? std::optional(capture) : std::nullopt,
                                    windows.empty() ? std::string() : core::windows_json(windows)));
    app.show_on_ready = false;
    if (!frame->valid()) return;
    if (!backdrop) {
        app.show_on_ready = true;
        return;
    }
    // The frame goes first: its page then paints nothing until it has the pixels, and the first
    // paint after the show is of the image.
    if (shared) {
        shell.emit_with_frame(overlay_label, "frozen-frame",
                              "{\"frame\":" + std::to_string(capture) + "}", *frame,
                              [&app, capture] {
                                  if (capture == app.captures) app.frozen_requested = true;
                              });
    }
    (void)bring_overlay_back(app);
}

namespace {

bool may_warm(App& app) {
    return !app.state.frozen_capture.get() && app.shell.has_window(overlay_label) &&
           !app.shell.is_visible(overlay_label);
}

// One picture at a time, each in a main-loop turn of its own, so that the tray's set-up and
// a Print in between are not held up by more than one step.
void warm_backdrop(App& app, core::BgrxFrame frame, int passes_left) {
    if (passes_left == 0 || !may_warm(app)) return;
    if (!app.shell.set_backdrop(overlay_label, frame, overlay_dim)) return;
    (void)app.shell.drop_backdrop(overlay_label);
    app.shell.post_main([&app, frame = std::move(frame), passes_left] {
        warm_backdrop(app, frame, passes_left - 1);
    });
}

}  // namespace

void warm_overlay(App& app) {
    if (!may_warm(app)) return;
    const auto monitor = monitor_under_pointer(app);
    if (!monitor) return;
    const auto geometry = platform::monitor_geometry(app.platform.screen, *monitor);
    if (!geometry) return;
    auto& shell = app.shell;
    // Where and as large as the first capture most likely puts it; the page lays out at that
    // size while hidden.
    (void)shell.set_position(overlay_label, geometry->x, geometry->y);
    (void)shell.set_size(overlay_label, geometry->width, geometry->height);
    // The frame goes back to the pool after the last picture: only its memory is kept.
    auto frame = grab_frame(app, *geometry);
    if (!frame || !frame->valid()) return;
    // Twice: after one picture the first capture's still took twice as long as later ones
    // (at 4K, 50 ms against 20); after two it takes what they take.
    shell.post_main([&app, frame = std::move(*frame)] { warm_backdrop(app, frame, 2); });
}

void overlay_ready(App& app) {
    // A page that has not asked for this capture's image is answering for an earlier one.
    if (!app.frozen_requested) return;
    if (app.show_on_ready) {
        app.show_on_ready = false;
        (void)bring_overlay_back(app);
        return;
    }
    if (app.shell.is_visible(overlay_label)) (void)app.shell.drop_backdrop(overlay_label);
}

core::SchemeResponse serve_image(App& app, std::string_view path) {
    if (core::route_image_path(path).source == core::ImageSource::Frozen) {
        app.frozen_requested = true;
        // The BMP is made only for a page that loads the image (a page that takes frames in
        // shared memory never does): 33 MB at 4K, once per capture.
        if (core::is_empty(app.state.frozen_image_bytes.get())) {
            if (auto frozen = app.state.frozen_capture.get(); frozen && frozen->image.valid()) {
                app.state.frozen_image_bytes.set(frozen->image.to_bmp());
            }
        }
    }
    return core::serve_image(app.state, path);
}

void hide_overlay(App& app) {
    app.overlay_aside = false;
    app.aside_until_done = false;
    app.show_on_ready = false;  // closed before its page was ready: it stays closed
    auto& shell = app.shell;
    if (!shell.has_window(overlay_label)) {
        return;
    }
    (void)shell.hide(overlay_label);
    (void)shell.emit("overlay-hidden", "null");
    // The web engine keeps a copy of what the view last showed (33 MB at 4K) for ten seconds
    // after a hide, and lets it go at once when the view's size changes. The next capture
    // sizes the window again before it shows.
    (void)shell.set_size(overlay_label, 1, 1);
    release_frozen_pixels(app);
}

void overlay_page_lost(App& app) {
    if (!app.shell.is_visible(overlay_label) && !app.overlay_aside.load()) return;
    hide_overlay(app);
    app.platform.desktop.notify("Glimra", "The capture was closed: its page stopped working");
}

bool set_overlay_aside(App& app) {
    const bool aside =
        app.shell.has_window(overlay_label) && app.shell.hide(overlay_label).has_value();
    app.overlay_aside = aside;
    return aside;
}

bool bring_overlay_back(App& app) {
    app.overlay_aside = false;
    app.aside_until_done = false;
    auto& shell = app.shell;
    if (!shell.has_window(overlay_label) || !shell.show(overlay_label)) {
        return false;
    }
    (void)shell.set_always_on_top(overlay_label, true);
    (void)shell.focus(overlay_label);
    return true;
}

}  // namespace glimra::app
