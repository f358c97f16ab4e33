// SPDX-License-Identifier: MIT
#pragma once
// Monitors from the compositor's outputs, grabbed through the desktop's screen copy.
// A monitor's x and y are its logical place in the layout (where the pointer and the overlay
// are placed); its width and height are its own pixels, which is what a grab returns.
#include <memory>
#include <utility>

#include "platform/platform.hpp"
#include "platform/wayland/screen_copy.hpp"
#include "platform/wayland/wayland_outputs.hpp"

namespace glimra::platform::wayland {

class WaylandScreen final : public Screen {
public:
    explicit WaylandScreen(std::unique_ptr<ScreenCopy> copy) : m_copy(std::move(copy)) {}

    std::expected<MonitorHandle, CaptureError> monitor_at(std::int32_t x, std::int32_t y) override;
    std::expected<std::vector<MonitorHandle>, CaptureError> monitors() override;
    std::expected<std::int32_t, CaptureError> monitor_x(MonitorHandle m) override;
    std::expected<std::int32_t, CaptureError> monitor_y(MonitorHandle m) override;
    std::expected<std::uint32_t, CaptureError> monitor_width(MonitorHandle m) override;
    std::expected<std::uint32_t, CaptureError> monitor_height(MonitorHandle m) override;
    // Own pixels over logical ones: 1.5 for a 3840-pixel output laid out 2560 wide.
    float monitor_scale(MonitorHandle m) override;
    // The rectangle must lie on one output: its logical place plus an offset in its pixels.
    std::expected<core::RgbaImage, CaptureError> grab_desktop(std::int32_t x, std::int32_t y,
                                                              std::uint32_t width,
                                                              std::uint32_t height) override;

private:
    std::expected<OutputInfo, CaptureError> find(MonitorHandle m);
    // One value of the monitor's output, or the lookup's error.
    template <typename Get>
    auto field(MonitorHandle m, Get get)
        -> std::expected<decltype(get(std::declval<OutputInfo>())), CaptureError>;

    std::unique_ptr<ScreenCopy> m_copy;
};

// The handle of an output: stable for as long as its name is.
MonitorHandle handle_of(const OutputInfo& output);

}  // namespace glimra::platform::wayland
