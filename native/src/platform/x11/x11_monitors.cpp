// SPDX-License-Identifier: MIT
#include "platform/x11/x11_monitors.hpp"

#include <X11/extensions/Xrandr.h>

#include <algorithm>
#include <memory>

namespace glimra::platform::x11 {

namespace {

// Asks the server for the monitor layout on each call and cuts the rectangles to the root window,
// keeping no cache between calls. query_monitors reads the root size first, because clip_to_root
// needs it for each entry, and its result holds at least one monitor even without a usable RandR
// list. contains then tests a point against one of those rectangles.
struct MonitorsFree {
    void operator()(XRRMonitorInfo* monitors) const { XRRFreeMonitors(monitors); }
};

}  // namespace

RootSize query_root_size(Display* display, Window root) {
    Window parent = 0;
    int x = 0, y = 0;
    unsigned width = 0, height = 0, border = 0, depth = 0;
    // A failed query yields 0 x 0, which clip_to_root turns into empty rectangles at the origin,
    // so contains matches no point.
    if (!XGetGeometry(display, root, &parent, &x, &y, &width, &height, &border, &depth)) {
        return {};
    }
    return {width, height};
}

core::Rect clip_to_root(std::int64_t x, std::int64_t y, std::int64_t width, std::int64_t height,
                        RootSize root) {
    const std::int64_t left = std::clamp<std::int64_t>(x, 0, root.width);
    const std::int64_t top = std::clamp<std::int64_t>(y, 0, root.height);
    // The lower bound is `left`, so the width cannot go negative. With a root 1920 wide, x = -100
    // and width = 300 give 0 to 200, while x = 2000 gives an empty span at 1920.
    const std::int64_t right = std::clamp<std::int64_t>(x + width, left, root.width);
    const std::int64_t bottom = std::clamp<std::int64_t>(y + height, top, root.height);
    return {static_cast<std::int32_t>(left), static_cast<std::int32_t>(top),
            static_cast<std::uint32_t>(right - left), static_cast<std::uint32_t>(bottom - top)};
}

std::vector<MonitorRect> query_monitors(Display* display, Window root) {
    const RootSize size = query_root_size(display, root);
    int count = 0;
    // Without RandR 1.5 the server has no monitor list; the root then stands alone.
    int major = 0, minor = 0;
    std::unique_ptr<XRRMonitorInfo, MonitorsFree> monitors;
    if (XRRQueryVersion(display, &major, &minor) && (major > 1 || (major == 1 && minor >= 5))) {
        monitors.reset(XRRGetMonitors(display, root, True, &count));
    }
    std::vector<MonitorRect> out;
    if (!monitors || count <= 0) {
        out.push_back({root_monitor_id, clip_to_root(0, 0, size.width, size.height, size)});
        return out;
    }
    out.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        const XRRMonitorInfo& m = monitors.get()[i];
        out.push_back(
            {static_cast<std::uint64_t>(m.name), clip_to_root(m.x, m.y, m.width, m.height, size)});
    }
    return out;
}

// Right and bottom edges are exclusive: x = 1920 belongs to a monitor starting there, not to one
// covering 0 to 1919. The sums are 64-bit so that they neither wrap nor turn unsigned.
bool contains(const core::Rect& rect, std::int32_t x, std::int32_t y) {
    return x >= rect.x && y >= rect.y && std::int64_t{x} < std::int64_t{rect.x} + rect.width &&
           std::int64_t{y} < std::int64_t{rect.y} + rect.height;
}

}  // namespace glimra::platform::x11
