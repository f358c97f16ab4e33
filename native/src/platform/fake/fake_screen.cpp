// SPDX-License-Identifier: MIT
#include <cstring>

#include "platform/fake/fake_platform.hpp"

namespace glimra::platform::fake {

namespace {

// Keeps a list of monitors and one desktop image in memory and answers screen queries from them. A
// handle is a one-based position in the list, and find() turns it back into a copy of the entry
// that the geometry getters read. Grabs don't look at the monitors: they cut a rectangle from the
// desktop image and then let the shown page, if there is one, paint over the copy. Setters,
// lookups and grabs lock the same mutex, so a grab can't see a half-replaced desktop.
bool contains(const core::Rect& r, std::int64_t x, std::int64_t y) {
    return x >= r.x && y >= r.y && x < std::int64_t{r.x} + r.width &&
           y < std::int64_t{r.y} + r.height;
}

}  // namespace

// Handles given out earlier aren't tied to a monitor: after this call they mean whatever now
// stands at their position, or fail if the list became shorter.
void FakeScreen::set_monitors(std::vector<FakeMonitor> monitors) {
    std::lock_guard lock(m_mutex);
    m_monitors = std::move(monitors);
}

// The origin is the desktop point of the image's top-left pixel and may be negative: with origin_x
// = -1920, desktop x = -1920 is column 0.
void FakeScreen::set_desktop(core::RgbaImage desktop, std::int32_t origin_x,
                             std::int32_t origin_y) {
    std::lock_guard lock(m_mutex);
    m_desktop = std::move(desktop);
    m_origin_x = origin_x;
    m_origin_y = origin_y;
}

std::expected<MonitorHandle, CaptureError> FakeScreen::monitor_at(std::int32_t x, std::int32_t y) {
    std::lock_guard lock(m_mutex);
    for (std::size_t i = 0; i < m_monitors.size(); ++i) {
        // Right and bottom edges are exclusive: with two 1920-wide monitors at x = 0 and x = 1920,
        // point 1920 is on the second. Where monitors overlap, the earlier entry wins.
        if (contains(m_monitors[i].rect, x, y)) {
            return MonitorHandle{i + 1};
        }
    }
    return std::unexpected(CaptureError::message("Not found monitor"));
}

std::expected<std::vector<MonitorHandle>, CaptureError> FakeScreen::monitors() {
    std::lock_guard lock(m_mutex);
    if (fail_list) {
        return std::unexpected(*fail_list);
    }
    std::vector<MonitorHandle> all;
    for (std::size_t i = 0; i < m_monitors.size(); ++i) {
        all.push_back({i + 1});
    }
    return all;
}

// Returns a copy, so the caller can read it after the lock is released. Id 0 is refused, which
// makes a default MonitorHandle invalid.
std::expected<FakeMonitor, CaptureError> FakeScreen::find(MonitorHandle m) {
    std::lock_guard lock(m_mutex);
    if (m.id == 0 || m.id > m_monitors.size()) {
        return std::unexpected(
            CaptureError::os(core::hresult_from_win32(1461), "Invalid monitor handle."));
    }
    return m_monitors[m.id - 1];
}

namespace {

template <typename T, typename F>
std::expected<T, CaptureError> field(std::expected<FakeMonitor, CaptureError> m, F get) {
    if (!m) return std::unexpected(m.error());
    return get(*m);
}

}  // namespace

std::expected<std::int32_t, CaptureError> FakeScreen::monitor_x(MonitorHandle m) {
    return field<std::int32_t>(find(m), [](const FakeMonitor& f) { return f.rect.x; });
}
std::expected<std::int32_t, CaptureError> FakeScreen::monitor_y(MonitorHandle m) {
    return field<std::int32_t>(find(m), [](const FakeMonitor& f) { return f.rect.y; });
}
std::expected<std::uint32_t, CaptureError> FakeScreen::monitor_width(MonitorHandle m) {
    return field<std::uint32_t>(find(m), [](const FakeMonitor& f) { return f.rect.width; });
}
std::expected<std::uint32_t, CaptureError> FakeScreen::monitor_height(MonitorHandle m) {
    return field<std::uint32_t>(find(m), [](const FakeMonitor& f) { return f.rect.height; });
}
float FakeScreen::monitor_scale(MonitorHandle m) {
    auto f = find(m);
    return f ? f->scale : 1.0f;
}

std::expected<core::RgbaImage, CaptureError> FakeScreen::grab_desktop(std::int32_t x,
                                                                      std::int32_t y,
                                                                      std::uint32_t width,
                                                                      std::uint32_t height) {
    std::lock_guard lock(m_mutex);
    ++grabs;
    // Failed grabs count too. With grabs_before_failing = 2, grabs one and two go through and the
    // third and later ones fail for as long as fail_grab is set.
    if (fail_grab && grabs > grabs_before_failing) {
        return std::unexpected(*fail_grab);
    }
    const std::int64_t left = std::int64_t{x} - m_origin_x;
    const std::int64_t top = std::int64_t{y} - m_origin_y;
    // A rectangle that sticks out is refused whole, not clipped: on a 100-wide desktop, left = 60
    // with width = 50 ends at 110 and fails.
    if (left < 0 || top < 0 || left + width > m_desktop.width || top + height > m_desktop.height) {
        return std::unexpected(CaptureError::message("Get RGBA data failed"));
    }
    core::RgbaImage out{width, height, std::vector<std::uint8_t>(std::size_t{width} * height * 4)};
    for (std::uint32_t row = 0; row < height; ++row) {
        // Rows are copied singly because source and copy differ in row length. With a 100-wide
        // desktop, left = 10, top = 2 and row = 1, the source starts at byte (3 * 100 + 10) * 4 =
        // 1240.
        const auto* src =
            m_desktop.pixels.data() + ((static_cast<std::size_t>(top) + row) * m_desktop.width +
                                       static_cast<std::size_t>(left)) *
                                          4;
        std::memcpy(out.pixels.data() + std::size_t{row} * width * 4, src, std::size_t{width} * 4);
    }
    // Painted last so the page covers the desktop. It gets x and y, not left and top, because its
    // viewport is in desktop coordinates.
    if (m_page) m_page->paint(out, x, y);
    return out;
}

// A null page takes the current one off the desktop.
void FakeScreen::show_page(std::shared_ptr<FakeScrollPage> page) {
    std::lock_guard lock(m_mutex);
    m_page = std::move(page);
}

}  // namespace glimra::platform::fake
