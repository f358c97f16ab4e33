#include "platform/platform.hpp"

namespace glimra::platform {

std::expected<core::Rect, CaptureError> monitor_geometry(Screen& screen, MonitorHandle monitor) {
    auto x = screen.monitor_x(monitor);
    if (!x) {
        return std::unexpected(x.error());
    }
    auto y = screen.monitor_y(monitor);
    if (!y) {
        return std::unexpected(y.error());
    }
    auto width = screen.monitor_width(monitor);
    if (!width) {
        return std::unexpected(width.error());
    }
    auto height = screen.monitor_height(monitor);
    if (!height) {
        return std::unexpected(height.error());
    }
    return core::Rect{*x, *y, *width, *height};
}

std::expected<core::RgbaImage, CaptureError> grab_monitor(Screen& screen, MonitorHandle monitor,
                                                          const core::Area& area) {
    auto geometry = monitor_geometry(screen, monitor);
    if (!geometry) {
        return std::unexpected(geometry.error());
    }
    auto rect = core::region_to_grab(*geometry, area);
    if (!rect) {
        return std::unexpected(rect.error());
    }
    return screen.grab_desktop(rect->x, rect->y, rect->width, rect->height);
}

}  // namespace glimra::platform
