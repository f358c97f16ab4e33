// SPDX-License-Identifier: MIT
#pragma once
// Monitors from XRandR, the scale from Xft.dpi and grabs of the root window.
#include <array>
#include <functional>
#include <memory>

#include "platform/platform.hpp"
#include "platform/x11/shm_image.hpp"
#include "platform/x11/x11_connection.hpp"
#include "platform/x11/x11_monitors.hpp"

namespace glimra::platform::x11 {

class X11Screen final : public Screen {
public:
    // Auto uses MIT-SHM when the server offers it and XGetImage otherwise; CopyOnly always
    // takes the XGetImage path.
    enum class Transfer { Auto, CopyOnly };

    explicit X11Screen(X11Connection& connection, Transfer transfer = Transfer::Auto);
    ~X11Screen() override;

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
    std::expected<void, CaptureError> grab_desktop_bgrx(std::int32_t x, std::int32_t y,
                                                        std::uint32_t width, std::uint32_t height,
                                                        std::span<std::uint8_t> out) override;
    // Through MIT-SHM the frame is the segment the server wrote (its `shared_id` the segment's
    // id): no copy, and the segment serves no other grab until the frame and its copies are
    // gone.
    std::expected<core::BgrxFrame, CaptureError> grab_frame(std::int32_t x, std::int32_t y,
                                                            std::uint32_t width,
                                                            std::uint32_t height,
                                                            core::BufferPool& pool) override;

    std::vector<core::ScreenWindow> windows() override;

    // True while grabs go through MIT-SHM: asked for, offered, and no segment has failed yet.
    [[nodiscard]] bool uses_shm();

private:
    std::expected<core::Rect, CaptureError> find(MonitorHandle m);
    // Under the lock: a segment for this size that no frame holds, made or reused; nullptr
    // when MIT-SHM fails or both slots are held by frames.
    ShmImage* segment(unsigned width, unsigned height);
    using ImageUse = std::function<std::expected<void, CaptureError>(XImage&)>;
    // The area's pixels handed to `use` while the server's image is at hand.
    std::expected<void, CaptureError> grab_into(std::int32_t x, std::int32_t y, std::uint32_t width,
                                                std::uint32_t height, const ImageUse& use);
    std::expected<void, CaptureError> grab_shm(ShmImage& shm, int x, int y, const ImageUse& use);
    std::expected<void, CaptureError> grab_copy(int x, int y, unsigned width, unsigned height,
                                                const ImageUse& use);

    X11Connection& m_connection;
    bool m_use_shm;
    // Most recently used first: a scroll capture alternates between its area and nothing else,
    // a region capture grabs whole monitors, so two sizes cover both without churn.
    std::array<std::unique_ptr<ShmImage>, 2> m_segments;
};

}  // namespace glimra::platform::x11
