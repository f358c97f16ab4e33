// SPDX-License-Identifier: MIT
#include "platform/platform.hpp"

#include <cstring>

#include "core/pixel_format.hpp"

namespace glimra::platform {

// Reads a monitor's rectangle, checks the wanted region and grabs its pixels, as an RGBA image or
// as a BGRX frame. grab_monitor() reads the geometry itself, while grab_monitor_frame() relies on
// the caller having just done so. The default frame path takes a pooled buffer and fills it
// through grab_desktop_bgrx(), which by default converts the result of grab_desktop(). A backend
// therefore gets both forms by supplying grab_desktop() alone. The first failing step returns its
// error and later steps don't run.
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
    // Checked before the screen is asked for pixels, so a refused area costs no grab.
    auto rect = core::region_to_grab(*geometry, area);
    if (!rect) {
        return std::unexpected(rect.error());
    }
    return screen.grab_desktop(rect->x, rect->y, rect->width, rect->height);
}

std::expected<core::BgrxFrame, CaptureError> grab_monitor_frame(Screen& screen,
                                                                const core::Rect& geometry,
                                                                core::BufferPool& pool) {
    // The empty area asks for the whole monitor.
    auto rect = core::region_to_grab(geometry, {});
    if (!rect) {
        return std::unexpected(rect.error());
    }
    return screen.grab_frame(rect->x, rect->y, rect->width, rect->height, pool);
}

std::expected<core::BgrxFrame, CaptureError> Screen::grab_frame(std::int32_t x, std::int32_t y,
                                                                std::uint32_t width,
                                                                std::uint32_t height,
                                                                core::BufferPool& pool) {
    // Worked out before the pool is touched, so a refused size takes no buffer.
    const auto bytes = core::grab_byte_count(width, height);
    if (!bytes) return std::unexpected(bytes.error());
    auto buffer = pool.take(*bytes);
    // The buffer must match the rectangle exactly, 100 x 50 needing 20000 bytes, because the
    // default conversion refuses an output of another size.
    auto grabbed = grab_desktop_bgrx(x, y, width, height, *buffer);
    if (!grabbed) return std::unexpected(grabbed.error());
    // Read before the move below empties `buffer`.
    const std::uint8_t* top = buffer->data();
    // The frame shares the buffer's count, so the pool sees it held.
    return core::BgrxFrame{std::shared_ptr<const std::uint8_t>(std::move(buffer), top), width,
                           height};
}

std::expected<void, CaptureError> Screen::grab_desktop_bgrx(std::int32_t x, std::int32_t y,
                                                            std::uint32_t width,
                                                            std::uint32_t height,
                                                            std::span<std::uint8_t> out) {
    auto image = grab_desktop(x, y, width, height);
    if (!image) return std::unexpected(image.error());
    // The copy below takes its length from `out`, so a smaller image would be read past its end.
    // Comparing width and height as well catches an image with the same byte count but another
    // shape, such as 50 x 100 for 100 x 50.
    if (!image->valid() || image->width != width || image->height != height ||
        out.size() != image->pixels.size()) {
        return std::unexpected(CaptureError::message("Get RGBA data failed"));
    }
    // Copied first because the conversion then works in place on the caller's memory.
    std::memcpy(out.data(), image->pixels.data(), out.size());
    // Swapping red and blue is its own inverse: RGBA becomes BGRA.
    core::bgra_to_rgba(out, core::AlphaRule::Opaque);
    return {};
}

}  // namespace glimra::platform
