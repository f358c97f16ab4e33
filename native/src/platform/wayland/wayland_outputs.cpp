// SPDX-License-Identifier: MIT
#include "platform/wayland/wayland_outputs.hpp"

#include <algorithm>
#include <cstring>
#include <memory>

#include <wayland-client.h>

#include "xdg-output-unstable-v1-client-protocol.h"

namespace glimra::platform::wayland {

namespace {

// Takes a snapshot of the outputs over a short-lived connection. The first roundtrip collects the
// globals into a Registry and binds them; the second brings the events of each output, which the
// listeners write into its Output record. Only then are sizes turned and incomplete outputs
// dropped. The listeners hold raw pointers to the Registry and the Output records, so these must
// stay in place until the last roundtrip is over. Proxies must be destroyed before the display is
// disconnected.
struct DisplayClose {
    void operator()(wl_display* display) const { wl_display_disconnect(display); }
};

struct Output {
    wl_output* output = nullptr;
    zxdg_output_v1* xdg = nullptr;
    OutputInfo info;
    std::int32_t transform = WL_OUTPUT_TRANSFORM_NORMAL;
};

struct Registry {
    // Held by pointer because each Output's address is its listeners' user data; growing the
    // vector must not move it.
    std::vector<std::unique_ptr<Output>> outputs;
    zxdg_output_manager_v1* xdg_manager = nullptr;
    bool screencopy = false;

    // Runs while the display is still open, since read_compositor declares the display first and
    // locals are destroyed in reverse order.
    ~Registry() {
        for (auto& o : outputs) {
            if (o->xdg) zxdg_output_v1_destroy(o->xdg);
            // The release request exists only from a certain wl_output version; on older ones only
            // the client's proxy can be destroyed.
            if (wl_output_get_version(o->output) >= WL_OUTPUT_RELEASE_SINCE_VERSION) {
                wl_output_release(o->output);
            } else {
                wl_output_destroy(o->output);
            }
        }
        if (xdg_manager) zxdg_output_manager_v1_destroy(xdg_manager);
    }
};

void on_geometry(void* data, wl_output*, std::int32_t, std::int32_t, std::int32_t, std::int32_t,
                 std::int32_t, const char*, const char*, std::int32_t transform) {
    // Only stored here: the mode may not have arrived yet, so the swap waits until all events are
    // in.
    static_cast<Output*>(data)->transform = transform;
}

void on_mode(void* data, wl_output*, std::uint32_t flags, std::int32_t width, std::int32_t height,
             std::int32_t) {
    // An output may announce several modes; only the current one gives its size.
    if ((flags & WL_OUTPUT_MODE_CURRENT) == 0) return;
    auto* o = static_cast<Output*>(data);
    // A negative size would wrap to a huge unsigned one; as zero width it makes read_compositor
    // drop the output.
    o->info.width = static_cast<std::uint32_t>(std::max(width, 0));
    o->info.height = static_cast<std::uint32_t>(std::max(height, 0));
}

// The empty handlers must exist, because libwayland aborts when an event arrives for a null
// listener entry.
void on_done(void*, wl_output*) {}
// The integer scale is not kept: the ratio of pixel size to logical size tells it, fractions
// included.
void on_scale(void*, wl_output*, std::int32_t) {}

void on_name(void* data, wl_output*, const char* name) {
    static_cast<Output*>(data)->info.name = name;
}

void on_description(void*, wl_output*, const char*) {}

constexpr wl_output_listener output_listener{on_geometry, on_mode, on_done,
                                             on_scale,    on_name, on_description};

void on_logical_position(void* data, zxdg_output_v1*, std::int32_t x, std::int32_t y) {
    auto* o = static_cast<Output*>(data);
    o->info.x = x;
    o->info.y = y;
}

void on_logical_size(void* data, zxdg_output_v1*, std::int32_t width, std::int32_t height) {
    auto* o = static_cast<Output*>(data);
    o->info.logical_width = width;
    o->info.logical_height = height;
}

void on_xdg_done(void*, zxdg_output_v1*) {}

// Writes the same field as on_name, which wl_output serves only from version 4; the later event
// wins.
void on_xdg_name(void* data, zxdg_output_v1*, const char* name) {
    static_cast<Output*>(data)->info.name = name;
}

void on_xdg_description(void*, zxdg_output_v1*, const char*) {}

constexpr zxdg_output_v1_listener xdg_listener{on_logical_position, on_logical_size, on_xdg_done,
                                               on_xdg_name, on_xdg_description};

void on_global(void* data, wl_registry* registry, std::uint32_t id, const char* interface,
               std::uint32_t version) {
    auto* r = static_cast<Registry*>(data);
    if (std::strcmp(interface, wl_output_interface.name) == 0) {
        auto o = std::make_unique<Output>();
        // Capped at 4, the version output_listener covers; a higher one could send events it has
        // no handler for.
        o->output = static_cast<wl_output*>(wl_registry_bind(registry, id, &wl_output_interface,
                                                             std::min<std::uint32_t>(version, 4)));
        wl_output_add_listener(o->output, &output_listener, o.get());
        r->outputs.push_back(std::move(o));
    } else if (std::strcmp(interface, zxdg_output_manager_v1_interface.name) == 0) {
        r->xdg_manager = static_cast<zxdg_output_manager_v1*>(wl_registry_bind(
            registry, id, &zxdg_output_manager_v1_interface, std::min<std::uint32_t>(version, 3)));
    } else if (std::strcmp(interface, "zwlr_screencopy_manager_v1") == 0) {
        // Only noted, never bound: this connection copies no pixels.
        r->screencopy = true;
    }
}

void on_global_remove(void*, wl_registry*, std::uint32_t) {}

constexpr wl_registry_listener registry_listener{on_global, on_global_remove};

// Quarter turns swap the mode's width and height on the screen.
void apply_transform(Output& o) {
    // The odd transform values are the 90 and 270 degree turns, flipped or not. A 1920x1080 mode
    // with transform 1 becomes 1080x1920.
    if (o.transform % 2 == 1) std::swap(o.info.width, o.info.height);
}

}  // namespace

std::expected<Compositor, std::string> read_compositor() {
    std::unique_ptr<wl_display, DisplayClose> display(wl_display_connect(nullptr));
    if (!display) return std::unexpected("cannot connect to the Wayland compositor");
    Registry registry;
    wl_registry* wl_reg = wl_display_get_registry(display.get());
    wl_registry_add_listener(wl_reg, &registry_listener, &registry);
    // After this roundtrip every global present has been announced, and on_global has bound the
    // ones it wants.
    if (wl_display_roundtrip(display.get()) < 0) {
        wl_registry_destroy(wl_reg);
        return std::unexpected("the Wayland compositor closed the connection");
    }
    if (!registry.xdg_manager) {
        wl_registry_destroy(wl_reg);
        return std::unexpected("the compositor does not tell where its outputs are (xdg-output)");
    }
    // Done after the first roundtrip, not in on_global, because an output may be announced before
    // the xdg-output manager.
    for (auto& o : registry.outputs) {
        o->xdg = zxdg_output_manager_v1_get_xdg_output(registry.xdg_manager, o->output);
        zxdg_output_v1_add_listener(o->xdg, &xdg_listener, o.get());
    }
    // Brings the events of both the wl_output objects bound in the first roundtrip and the
    // xdg-output objects just made.
    const int answered = wl_display_roundtrip(display.get());
    wl_registry_destroy(wl_reg);
    if (answered < 0) return std::unexpected("the Wayland compositor closed the connection");
    Compositor compositor;
    compositor.screencopy = registry.screencopy;
    for (auto& o : registry.outputs) {
        apply_transform(*o);
        // An output without a mode or a place yet (being plugged in) is no monitor to show.
        if (o->info.width == 0 || o->info.logical_width <= 0) continue;
        compositor.outputs.push_back(o->info);
    }
    return compositor;
}

}  // namespace glimra::platform::wayland
