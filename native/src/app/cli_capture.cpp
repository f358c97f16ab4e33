// SPDX-License-Identifier: MIT
#include "app/cli_capture.hpp"

#include <chrono>
#include <cmath>
#include <filesystem>
#include <system_error>

#include "app/capture_flow.hpp"
#include "app/config.hpp"
#include "app/output.hpp"
#include "app/settings.hpp"
#include "app/settings_page.hpp"
#include "core/capture_payload.hpp"
#include "platform/replace_file.hpp"

namespace glimra::app {

namespace {

// The countdown of a delayed capture in the tray icon's tooltip; 0 puts the tooltip back.
void show_countdown(App& app, int seconds) {
    app.shell.set_tray_tooltip(seconds > 0 ? "Glimra: capture in " + std::to_string(seconds) + " s"
                                           : app.tooltip);
}

core::CaptureAnswer failed(std::string why) {
    return core::CaptureAnswer{.ok = false, .error = std::move(why)};
}

// Size first, then position: a rectangle 800 wide and 600 high at 100, 50 reads "800x600+100+50".
// A monitor left of the origin keeps its sign, as in "+-1920".
std::string rect_text(const core::Rect& r) {
    return std::to_string(r.width) + "x" + std::to_string(r.height) + "+" + std::to_string(r.x) +
           "+" + std::to_string(r.y);
}

// Both fields come from one pass over the monitors. The bounding rectangle may take in corners
// that no monitor covers, when the monitors differ in height or offset.
struct Screens {
    std::vector<core::Rect> monitors;
    core::Rect all;
};

std::expected<Screens, std::string> screens(App& app) {
    auto& screen = app.platform.screen;
    auto handles = screen.monitors();
    if (!handles) return std::unexpected("no monitor: " + handles.error().display());
    Screens out;
    for (const auto& handle : *handles) {
        auto geometry = platform::monitor_geometry(screen, handle);
        // One unreadable monitor fails the whole call. Skipping it would shift the numbers of
        // those after it, and requests name a monitor by its place in this list.
        if (!geometry) return std::unexpected("monitor info: " + geometry.error().display());
        out.monitors.push_back(*geometry);
    }
    // Past this point there is at least one monitor to bound.
    if (out.monitors.empty()) return std::unexpected(std::string("no monitor"));
    out.all = core::bounding_rect(out.monitors);
    return out;
}

// The desktop rectangle the request names, checked against the monitors.
std::expected<core::Rect, std::string> target(App& app, const core::CaptureRequest& request) {
    auto found = screens(app);
    if (!found) return std::unexpected(found.error());
    switch (request.source) {
        case core::CaptureSource::Full:
        case core::CaptureSource::Interactive:
            return found->all;
        case core::CaptureSource::Monitor:
            if (request.monitor >= found->monitors.size()) {
                return std::unexpected("there is no monitor " + std::to_string(request.monitor) +
                                       " (monitors: " + std::to_string(found->monitors.size()) +
                                       ", counting from 0)");
            }
            return found->monitors[request.monitor];
        case core::CaptureSource::MonitorUnderPointer: {
            auto pos = app.platform.input.cursor_position();
            if (!pos) return std::unexpected("the pointer cannot be found: " + pos.error());
            const std::int32_t px = core::pointer_coordinate(pos->first);
            const std::int32_t py = core::pointer_coordinate(pos->second);
            for (const auto& m : found->monitors) {
                if (core::contains(m, core::Rect{px, py, 1, 1})) return m;
            }
            return std::unexpected(std::string("no monitor under the pointer"));
        }
        case core::CaptureSource::Area:
            // Tested against the bounding rectangle, so an area may span several monitors. One
            // that sticks out is refused, not cut as a window is.
            if (!core::contains(found->all, request.area)) {
                return std::unexpected("the area " + rect_text(request.area) +
                                       " is off the screen (" + rect_text(found->all) + ")");
            }
            return request.area;
        case core::CaptureSource::Window: {
            auto window = app.platform.input.active_window(request.frame);
            if (!window) return std::unexpected(window.error());
            // A window partly off the screen is cut to what the screen shows of it.
            const std::int64_t left = std::max<std::int64_t>(window->x, found->all.x);
            const std::int64_t top = std::max<std::int64_t>(window->y, found->all.y);
            // Widened to 64 bits before adding, since a signed position plus an unsigned width
            // would wrap for a negative position. A window at x -100, 800 wide, on a desktop from
            // 0 to 1920 gives left 0 and right 700, so 700 columns are kept.
            const std::int64_t right =
                std::min<std::int64_t>(std::int64_t{window->x} + window->width,
                                       std::int64_t{found->all.x} + found->all.width);
            const std::int64_t bottom =
                std::min<std::int64_t>(std::int64_t{window->y} + window->height,
                                       std::int64_t{found->all.y} + found->all.height);
            // Has to come before the casts below: a negative difference would turn into a huge
            // unsigned size. A window that only touches the edge has right equal to left and
            // counts as off the screen.
            if (right <= left || bottom <= top) {
                return std::unexpected(std::string("the active window is off the screen"));
            }
            return core::Rect{static_cast<std::int32_t>(left), static_cast<std::int32_t>(top),
                              static_cast<std::uint32_t>(right - left),
                              static_cast<std::uint32_t>(bottom - top)};
        }
    }
    return std::unexpected(std::string("nothing to capture"));
}

// Runs on a worker. Each path ends in one call of done: the failures here, or whatever deliver
// answers.
void grab_and_deliver(App& app, const core::CaptureRequest& request, const CaptureDone& done) {
    auto rect = target(app, request);
    if (!rect) return done(failed(rect.error()), nullptr);
    auto image = app.platform.screen.grab_desktop(rect->x, rect->y, rect->width, rect->height);
    if (!image) return done(failed("capture failed: " + image.error().display()), nullptr);
    deliver(app, request, *image, done);
}

// An interactive request is parked in app.cli_waiting, and its answer comes later from the
// overlay's commands or from the check at the end. Any other request is grabbed on a worker, which
// owns its copies of request and done.
void start_now(App& app, core::CaptureRequest request, CaptureDone done) {
    if (request.source != core::CaptureSource::Interactive) {
        app.shell.spawn([&app, request = std::move(request), done = std::move(done)] {
            grab_and_deliver(app, request, done);
        });
        return;
    }
    {
        // The lock ends with this block, because take_waiting_capture below locks the same mutex.
        std::lock_guard lock(app.cli_mutex);
        // There is one slot. A second request is refused, as overwriting the first would lose its
        // done and leave its caller without an answer.
        if (app.cli_waiting) {
            done(failed("another capture from the command line is waiting for its selection"),
                 nullptr);
            return;
        }
        app.cli_waiting = std::make_shared<WaitingCapture>(WaitingCapture{request, done});
    }
    capture_flow(app);
    // capture_flow returns nothing, so its outcome is read from the overlay: visible already, or
    // due to show once its page has the image. If neither holds, the slot is emptied again, or
    // every later interactive request would be refused.
    if (!app.shell.is_visible(overlay_label) && !app.show_on_ready) {
        if (auto waiting = take_waiting_capture(app)) {
            waiting->done(failed("the overlay could not be shown now"), nullptr);
        }
    }
}

}  // namespace

// Reading and emptying the slot under one lock means that of two threads asking at once only one
// gets the capture, so its done is not called twice.
std::optional<WaitingCapture> take_waiting_capture(App& app) {
    std::lock_guard lock(app.cli_mutex);
    if (!app.cli_waiting) return std::nullopt;
    auto waiting = std::exchange(app.cli_waiting, nullptr);
    return std::move(*waiting);
}

void after_countdown(App& app, std::chrono::milliseconds delay, std::function<void()> then) {
    // The seconds left in the tooltip, each for its second, then `then` on the main thread.
    app.shell.spawn_blocking([&app, then = std::move(then), delay] {
        auto left = delay;
        // Looked at once per step, so a quitting program waits at most about a second for this
        // worker.
        while (left.count() > 0 && !app.shell.stopping()) {
            const auto seconds = static_cast<int>(std::ceil(left.count() / 1000.0));
            app.shell.post_main([&app, seconds] { show_countdown(app, seconds); });
            // The first step takes the odd fraction, the rest a full second each: 2500 ms shows 3
            // for 500 ms, then 2 and 1 for 1000 ms each.
            const auto step = left - std::chrono::milliseconds((seconds - 1) * 1000);
            app.platform.clock.sleep_for(step);
            left -= step;
        }
        // Dropped unrun when the program is ending.
        app.shell.post_main([&app, then] {
            show_countdown(app, 0);
            then();
        });
    });
}

void cli_capture(App& app, core::CaptureRequest request, CaptureDone done) {
    const auto delay = request.delay;
    if (delay.count() <= 0) {
        start_now(app, std::move(request), std::move(done));
        return;
    }
    // An answer even when the program ends first: the other end waits for one.
    struct Once {
        CaptureDone done;
        // Runs when the last copy of the callback is gone. done is still set only if the callback
        // never ran.
        ~Once() {
            if (done) done(failed("Glimra is quitting"), nullptr);
        }
    };
    // Shared because the callback is copied on its way to the main thread: all copies hold the
    // same done, and only the last one's end can trigger the destructor's answer.
    auto once = std::make_shared<Once>();
    once->done = std::move(done);
    after_countdown(app, delay, [&app, request = std::move(request), once] {
        // Emptying done here keeps the destructor silent once start_now has taken over the answer.
        start_now(app, request, std::exchange(once->done, nullptr));
    });
}

void on_instance_request(App& app, const std::string& text, const shell::InstanceReply& reply) {
    if (text == "settings") {
        open_settings(app);
        return;
    }
    // Holds its own copy of reply, since a delayed or interactive capture answers long after this
    // function has returned.
    const CaptureDone done = [reply](core::CaptureAnswer answer, core::SharedBytes png) {
        reply(core::answer_json(answer), answer.png_follows ? std::move(png) : nullptr);
    };
    auto request = core::request_from_json(text);
    if (!request) return done(failed(request.error()), nullptr);
    cli_capture(app, std::move(*request), done);
}

// Encodes once, then serves the outputs in order. The first failure ends the delivery; files
// written before it stay on disk, though the failed answer does not list them.
void deliver(App& app, const core::CaptureRequest& request, const core::RgbaImage& image,
             const CaptureDone& done) {
    auto png = encoded_fast(image);
    if (!png) return done(failed(png.error()), nullptr);
    // Both callbacks refer to locals of this call, so source must not be kept beyond it.
    const ImageToSave source{
        .png = [&]() -> std::expected<core::SharedBytes, std::string> { return *png; },
        .image = [&]() -> std::expected<core::RgbaImage, std::string> { return image; },
    };
    core::CaptureAnswer answer{.ok = true};
    core::SharedBytes out;
    std::vector<std::string> outputs = request.outputs;
    // The save folder is the fallback only when the request names no destination at all; a
    // clipboard request alone writes no file.
    if (outputs.empty() && !request.clipboard) outputs.push_back(effective_save_folder(app));
    for (const auto& output : outputs) {
        if (output == "-") {
            answer.png_follows = true;
            out = *png;
            continue;
        }
        std::error_code error;
        // With an error code a missing path yields false instead of throwing, and is then taken as
        // the name of a file to write.
        if (std::filesystem::is_directory(output, error)) {
            auto saved = save_numbered(app, output, source);
            if (!saved) return done(failed(saved.error()), nullptr);
            answer.paths.push_back(*saved);
            continue;
        }
        auto bytes = file_bytes(source, output);
        if (!bytes) return done(failed(bytes.error()), nullptr);
        const std::vector<std::uint8_t> none;
        // A null result from file_bytes is written as an empty file.
        if (auto written = platform::replace_file(output, *bytes ? **bytes : none); !written) {
            return done(failed(output + ": " + written.error()), nullptr);
        }
        answer.paths.push_back(output);
    }
    if (request.clipboard) {
        if (auto copied = app.platform.desktop.set_clipboard_image(image, *png); !copied) {
            return done(failed("could not copy: " + copied.error()), nullptr);
        }
    }
    done(std::move(answer), std::move(out));
}

}  // namespace glimra::app
