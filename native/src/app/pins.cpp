// SPDX-License-Identifier: MIT
#include "app/pins.hpp"

#include <optional>

#include <utility>
#include "core/png.hpp"

namespace glimra::app {

namespace {

// Keeps a captured area on screen as a pin, an image in the app's pin store paired with a window,
// both found by the same number. Pinning checks the area against the frozen monitor, stores the
// recompressed image, then opens a hidden window whose page fetches it. The window appears when
// that page reports back through pin_ready. Copying, zooming and closing look the pin up again
// each time and answer an error once it is gone. An entry is removed when its window closes or
// cannot be opened.
std::string no_pin(std::uint32_t pin) {
    return "no pin " + std::to_string(pin);
}

shell::WindowConfig pin_config(App& app, std::uint32_t pin, std::uint32_t width,
                               std::uint32_t height) {
    shell::WindowConfig config;
    config.label = core::pin_label(pin);
    // The page learns its number from its address; the image comes from "/pin/N".
    config.page = "pin.html?pin=" + std::to_string(pin);
    config.title = "Glimra pin " + std::to_string(pin);
    config.width = width;  // replaced by the physical size before it shows
    config.height = height;
    config.visible = false;  // shown once its page has drawn the image
    config.decorations = false;
    config.shadow = false;
    config.resizable = false;
    config.always_on_top = true;
    config.skip_taskbar = true;
    config.focus = true;
    config.moved_by_dragging = true;
    config.exact_place = true;  // right over the pixels it was cut from, panels or not
    // Frees the image when the window goes by another way than close_pin. After close_pin the
    // entry is already gone, so the result is ignored.
    config.on_closed = [&app, pin] { (void)app.state.pins.remove(pin); };
    return config;
}

// The frozen monitor's rectangle on the desktop.
std::optional<core::Rect> frozen_monitor(App& app) {
    return app.state.frozen_capture.read([](const auto& frozen) -> std::optional<core::Rect> {
        if (!frozen) return std::nullopt;
        return core::Rect{frozen->x, frozen->y, frozen->width, frozen->height};
    });
}

// Main thread: the window over the area it was cut from, hidden until its page is ready.
std::expected<void, std::string> open_pin_window(App& app, std::uint32_t pin,
                                                 const core::Rect& place) {
    auto& shell = app.shell;
    const auto config = pin_config(app, pin, place.width, place.height);
    // Only a window that cannot be made counts as a failure. The results of sizing and placing are
    // dropped, so the pin opens even if either is refused.
    if (auto made = shell.create_window(config); !made) {
        return made;
    }
    (void)shell.set_size(config.label, place.width, place.height);
    (void)shell.set_position(config.label, place.x, place.y);
    return {};
}

}  // namespace

CommandResult pin_image(App& app, std::vector<std::uint8_t> body) {
    auto request = core::decode_pin_request(std::move(body));
    if (!request) {
        return std::unexpected(request.error());
    }
    // A copy of the rectangle, so the window's place below does not depend on the frozen capture
    // staying as it is while the overlay is aside.
    const auto monitor = frozen_monitor(app);
    if (!monitor) {
        return std::unexpected("nothing captured");
    }
    // The place first, from the header alone: nothing is decoded for an area that cannot be.
    const auto size = core::png_size(request->png);
    if (!size) {
        return std::unexpected(size.error());
    }
    // Summed in 64 bits, because x = 4294967295 plus a width of 10 would wrap to 9 in 32 bits and
    // pass the check. An area ending exactly on the monitor's edge is accepted.
    const std::uint64_t right = std::uint64_t{request->x} + size->width;
    const std::uint64_t bottom = std::uint64_t{request->y} + size->height;
    if (right > monitor->width || bottom > monitor->height) {
        return std::unexpected("the area lies outside the captured monitor");
    }
    // Errors up to here return with the overlay untouched. From here on a null result means done,
    // so the overlay's page is reset.
    return with_overlay_aside(app, NullMeans::Done, [&]() -> CommandResult {
        // Hands the request's bytes over instead of copying them. The size checked above becomes
        // the decoder's bounds.
        auto page = recompressed(std::exchange(request->png, {}), *size);
        if (!page) {
            return std::unexpected(page.error());
        }
        const core::RgbaImage& image = page->image;
        // Stored before the window exists, since the page asks for the image by this number. Only
        // the PNG is moved out, so `image` stays valid for the sizes below.
        const std::uint32_t pin =
            app.state.pins.add({std::move(page->png), image.width, image.height});
        // The offsets are made signed because a monitor can start left of or above the origin:
        // -1920 + 100 gives -1820.
        const core::Rect place{monitor->x + static_cast<std::int32_t>(request->x),
                               monitor->y + static_cast<std::int32_t>(request->y), image.width,
                               image.height};
        // This error stands if the main thread never runs the task.
        std::expected<void, std::string> opened = std::unexpected("the program is ending");
        (void)run_on_main_and_wait(app, [&] { opened = open_pin_window(app, pin, place); });
        if (!opened) {
            (void)app.state.pins.remove(pin);
            return std::unexpected(opened.error());
        }
        return nullptr;
    });
}

CommandResult pin_ready(App& app, std::uint32_t pin) {
    const std::string label = core::pin_label(pin);
    auto& shell = app.shell;
    if (!app.state.pins.find(pin) || !shell.has_window(label)) {
        return std::unexpected(no_pin(pin));
    }
    (void)shell.show(label);
    (void)shell.set_always_on_top(label, true);
    (void)shell.focus(label);
    return nullptr;
}

// Copies the stored PNG, so the zoom level does not change what reaches the clipboard.
CommandResult copy_pin(App& app, std::uint32_t pin) {
    const auto png = app.state.pins.png(pin);
    if (!png) {
        return std::unexpected(no_pin(pin));
    }
    auto copied = copy_to_clipboard(app, png);
    return copied ? CommandResult(nullptr) : CommandResult(std::unexpected(copied.error()));
}

CommandResult zoom_pin(App& app, const core::PinZoom& zoom) {
    const auto pin = app.state.pins.find(zoom.pin);
    const std::string label = core::pin_label(zoom.pin);
    if (!pin || !app.shell.has_window(label)) {
        return std::unexpected(no_pin(zoom.pin));
    }
    // The zoom is an index into pin_zoom_levels, not a percentage.
    const std::size_t next = core::step_pin_zoom(pin->zoom, zoom.notches, pin->width, pin->height);
    if (next != pin->zoom) {
        // Worked out from the image's own size, not the window's current one, so rounding does not
        // build up over repeated steps.
        const auto [width, height] = core::pin_window_size(pin->width, pin->height, next);
        (void)app.shell.set_size(label, width, height);
        // Without the pointer's place the window grows from its top-left corner.
        if (const auto pointer = app.platform.input.cursor_position()) {
            const auto [x, y] = core::pin_anchored_corner(pointer->first, pointer->second, zoom.fx,
                                                          zoom.fy, width, height);
            (void)app.shell.set_position(label, x, y);
        }
        (void)app.state.pins.set_zoom(zoom.pin, next);
    }
    return core::Json{{"zoom", core::pin_zoom_levels[next]}};
}

// Removing the entry decides the answer: a second close of the same pin gets the error and leaves
// the windows alone.
CommandResult close_pin(App& app, std::uint32_t pin) {
    if (!app.state.pins.remove(pin)) {
        return std::unexpected(no_pin(pin));
    }
    (void)app.shell.close_window(core::pin_label(pin));
    return nullptr;
}

}  // namespace glimra::app
