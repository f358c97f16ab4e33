// SPDX-License-Identifier: MIT
#pragma once
// Monitors and pixels through the Win32 API: display modes for geometry, Shcore for the scale,
// GDI for the grab. Every call asks the system afresh.
#include <windows.h>

#include <cstdint>

#include "platform/platform.hpp"

namespace glimra::platform::win32 {

inline HMONITOR to_hmonitor(MonitorHandle m) {
    return reinterpret_cast<HMONITOR>(static_cast<std::uintptr_t>(m.id));
}
inline MonitorHandle from_hmonitor(HMONITOR monitor) {
    return MonitorHandle{reinterpret_cast<std::uintptr_t>(monitor)};
}

class Win32Screen final : public Screen {
public:
    std::expected<MonitorHandle, CaptureError> monitor_at(std::int32_t x, std::int32_t y) override;
    std::expected<std::vector<MonitorHandle>, CaptureError> monitors() override;
    std::expected<std::int32_t, CaptureError> monitor_x(MonitorHandle m) override;
    std::expected<std::int32_t, CaptureError> monitor_y(MonitorHandle m) override;
    std::expected<std::uint32_t, CaptureError> monitor_width(MonitorHandle m) override;
    std::expected<std::uint32_t, CaptureError> monitor_height(MonitorHandle m) override;
    float monitor_scale(MonitorHandle m) override;
    std::expected<core::RgbaImage, CaptureError> grab_desktop(std::int32_t x, std::int32_t y,
                                                              std::uint32_t width,
                                                              std::uint32_t height) override;
};

// The scale from the effective DPI through Shcore.dll, or the error that sent the caller to the
// device-caps fallback ("Process not DPI aware", a missing export, or the call's HRESULT).
std::expected<float, CaptureError> effective_dpi_scale(HMONITOR monitor);
// DESKTOPHORZRES / HORZRES of the monitor's device; 1.0 when either cannot be read.
float device_caps_scale(HMONITOR monitor);

// "CurrentBuildNumber" from the registry, read afresh; 0 when it cannot be read or parsed.
std::uint32_t windows_build_number();

}  // namespace glimra::platform::win32
