// SPDX-License-Identifier: MIT
#include "platform/win32/win32_screen.hpp"
#include "platform/win32/win32_text.hpp"

namespace glimra::platform::win32 {

namespace {

// The sizes the Unicode structures have on every Windows since XP; set by hand so that a header
// mismatch shows at compile time instead of as a failed call.
static_assert(sizeof(MONITORINFOEXW) == 104);
static_assert(sizeof(DEVMODEW) == 220);

BOOL CALLBACK append_monitor(HMONITOR monitor, HDC, LPRECT, LPARAM list) {
    reinterpret_cast<std::vector<MonitorHandle>*>(list)->push_back(from_hmonitor(monitor));
    return TRUE;
}

// One reading of the monitor's current display mode; each geometry query makes its own.
std::expected<DEVMODEW, CaptureError> display_mode(MonitorHandle m) {
    MONITORINFOEXW info{};
    info.cbSize = 104;
    if (!GetMonitorInfoW(to_hmonitor(m), &info)) {
        return std::unexpected(last_error());
    }
    DEVMODEW mode{};
    mode.dmSize = 220;
    mode.dmDriverExtra = 0;
    if (!EnumDisplaySettingsW(info.szDevice, ENUM_CURRENT_SETTINGS, &mode)) {
        return std::unexpected(last_error());
    }
    return mode;
}

// One value of a fresh reading of the display mode.
template <typename Read>
auto field(MonitorHandle m, Read read) -> std::expected<decltype(read(DEVMODEW{})), CaptureError> {
    auto mode = display_mode(m);
    if (!mode) {
        return std::unexpected(mode.error());
    }
    return read(*mode);
}

}  // namespace

std::expected<MonitorHandle, CaptureError> Win32Screen::monitor_at(std::int32_t x, std::int32_t y) {
    HMONITOR monitor = MonitorFromPoint(POINT{x, y}, MONITOR_DEFAULTTONULL);
    if (!monitor || monitor == reinterpret_cast<HMONITOR>(INVALID_HANDLE_VALUE)) {
        return std::unexpected(CaptureError::message("Not found monitor"));
    }
    return from_hmonitor(monitor);
}

std::expected<std::vector<MonitorHandle>, CaptureError> Win32Screen::monitors() {
    std::vector<MonitorHandle> list;
    if (!EnumDisplayMonitors(nullptr, nullptr, append_monitor, reinterpret_cast<LPARAM>(&list))) {
        return std::unexpected(last_error());
    }
    return list;
}

std::expected<std::int32_t, CaptureError> Win32Screen::monitor_x(MonitorHandle m) {
    return field(m, [](const DEVMODEW& d) { return std::int32_t{d.dmPosition.x}; });
}

std::expected<std::int32_t, CaptureError> Win32Screen::monitor_y(MonitorHandle m) {
    return field(m, [](const DEVMODEW& d) { return std::int32_t{d.dmPosition.y}; });
}

std::expected<std::uint32_t, CaptureError> Win32Screen::monitor_width(MonitorHandle m) {
    return field(m, [](const DEVMODEW& d) { return std::uint32_t{d.dmPelsWidth}; });
}

std::expected<std::uint32_t, CaptureError> Win32Screen::monitor_height(MonitorHandle m) {
    return field(m, [](const DEVMODEW& d) { return std::uint32_t{d.dmPelsHeight}; });
}

}  // namespace glimra::platform::win32
