// SPDX-License-Identifier: MIT
#include "platform/wayland/wayland_screen.hpp"

#include <utility>

namespace glimra::platform::wayland {

namespace {

// Answers questions about monitors and grabs their pixels. The public methods read the
// compositor's outputs afresh, either straight through outputs() or through find(), so nothing is
// cached and layout changes show up at the next call. A monitor is known to callers by a handle
// hashed from its output's name, and find() recovers the output by hashing the current names
// again. Places are logical while sizes are output pixels; grab_desktop joins the two before
// handing the rectangle to the screen copy.
std::expected<std::vector<OutputInfo>, CaptureError> outputs() {
    auto compositor = read_compositor();
    if (!compositor) return std::unexpected(CaptureError::message(compositor.error()));
    return std::move(compositor->outputs);
}

CaptureError monitor_gone() {
    return CaptureError::message("Invalid monitor handle: the monitor is no longer connected");
}

// Left and top edges are inside, right and bottom ones outside, so adjoining outputs do not both
// claim a point: one at x 1920, 2560 wide, covers 1920 to 4479. The sums are 64-bit so that they
// cannot overflow.
bool contains(const OutputInfo& o, std::int64_t x, std::int64_t y) {
    return x >= o.x && y >= o.y && x < std::int64_t{o.x} + o.logical_width &&
           y < std::int64_t{o.y} + o.logical_height;
}

}  // namespace

MonitorHandle handle_of(const OutputInfo& output) {
    // FNV-1a of the name; never 0, which callers may take for "none".
    std::uint64_t hash = 14695981039346656037ull;
    // The cast keeps bytes above 127 from being sign-extended, which would make the hash depend on
    // whether char is signed. The multiplication is meant to wrap.
    for (const char c : output.name)
        hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211ull;
    return MonitorHandle{hash | 1};
}

// Returns a copy, as the list it searches ends with the call. A handle whose output has since been
// disconnected matches no name and gives the monitor_gone() error.
std::expected<OutputInfo, CaptureError> WaylandScreen::find(MonitorHandle m) {
    auto all = outputs();
    if (!all) return std::unexpected(all.error());
    for (const auto& o : *all) {
        if (handle_of(o) == m) return o;
    }
    return std::unexpected(monitor_gone());
}

// A point in a gap between outputs is an error, not the nearest monitor. Where outputs overlap,
// the first one listed wins.
std::expected<MonitorHandle, CaptureError> WaylandScreen::monitor_at(std::int32_t x,
                                                                     std::int32_t y) {
    auto all = outputs();
    if (!all) return std::unexpected(all.error());
    for (const auto& o : *all) {
        if (contains(o, x, y)) return handle_of(o);
    }
    return std::unexpected(CaptureError::message("Not found monitor"));
}

std::expected<std::vector<MonitorHandle>, CaptureError> WaylandScreen::monitors() {
    auto all = outputs();
    if (!all) return std::unexpected(all.error());
    std::vector<MonitorHandle> handles;
    for (const auto& o : *all) handles.push_back(handle_of(o));
    return handles;
}

// Each call does its own lookup, so reading x and then y of one monitor asks the compositor twice.
template <typename Get>
auto WaylandScreen::field(MonitorHandle m, Get get)
    -> std::expected<decltype(get(std::declval<OutputInfo>())), CaptureError> {
    auto o = find(m);
    if (!o) return std::unexpected(o.error());
    return get(*o);
}

std::expected<std::int32_t, CaptureError> WaylandScreen::monitor_x(MonitorHandle m) {
    return field(m, [](const OutputInfo& o) { return o.x; });
}

std::expected<std::int32_t, CaptureError> WaylandScreen::monitor_y(MonitorHandle m) {
    return field(m, [](const OutputInfo& o) { return o.y; });
}

std::expected<std::uint32_t, CaptureError> WaylandScreen::monitor_width(MonitorHandle m) {
    return field(m, [](const OutputInfo& o) { return o.width; });
}

std::expected<std::uint32_t, CaptureError> WaylandScreen::monitor_height(MonitorHandle m) {
    return field(m, [](const OutputInfo& o) { return o.height; });
}

// The interface leaves no room for an error here, so a vanished monitor, or one without a logical
// width, counts as unscaled.
float WaylandScreen::monitor_scale(MonitorHandle m) {
    auto o = find(m);
    if (!o || o->logical_width <= 0) return 1.0f;
    return static_cast<float>(o->width) / static_cast<float>(o->logical_width);
}

std::expected<core::RgbaImage, CaptureError> WaylandScreen::grab_desktop(std::int32_t x,
                                                                         std::int32_t y,
                                                                         std::uint32_t width,
                                                                         std::uint32_t height) {
    auto all = outputs();
    if (!all) return std::unexpected(all.error());
    // A whole monitor starts at its logical place; an area of it lies on the output whose
    // place is nearest above and left of it, and counts its offset there in output pixels.
    const OutputInfo* on = nullptr;
    for (const auto& o : *all) {
        // An exact origin ends the search and overrides an output found earlier that merely
        // contains the point, which matters when outputs overlap.
        if (o.x == x && o.y == y) {
            on = &o;
            break;
        }
        if (!on && contains(o, x, y)) on = &o;
    }
    if (on) {
        const OutputInfo& o = *on;
        const auto left = static_cast<std::uint32_t>(x - o.x);
        const auto top = static_cast<std::uint32_t>(y - o.y);
        // The limits are output pixels, not logical ones: on an output 3840 pixels wide, left 100
        // allows a width of 3740 but not 3741. The 64-bit sums keep a huge width from wrapping
        // round and passing the check.
        if (width > 0 && height > 0 && std::uint64_t{left} + width <= o.width &&
            std::uint64_t{top} + height <= o.height) {
            return m_copy->copy(o, left, top, width, height);
        }
    }
    return std::unexpected(
        CaptureError::invalid_region("the area to grab does not lie on one output"));
}

}  // namespace glimra::platform::wayland
