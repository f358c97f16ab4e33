// SPDX-License-Identifier: MIT
#pragma once
// The way a Wayland desktop hands out its pixels: wlr-screencopy through grim, or KWin's
// ScreenShot2. One rectangle of one output, in that output's own pixels.
#include <cstdint>
#include <expected>
#include <memory>
#include <string>

#include "core/capture_error.hpp"
#include "core/image.hpp"
#include "platform/wayland/wayland_outputs.hpp"

namespace glimra::platform::wayland {

class ScreenCopy {
public:
    virtual ~ScreenCopy() = default;
    // The rectangle lies inside the output; the result has exactly its size.
    virtual std::expected<core::RgbaImage, core::CaptureError> copy(const OutputInfo& output,
                                                                    std::uint32_t left,
                                                                    std::uint32_t top,
                                                                    std::uint32_t width,
                                                                    std::uint32_t height) = 0;
};

// grim (`path`) writing PPM to a pipe: the area alone at scale 1, else the whole output.
std::unique_ptr<ScreenCopy> grim_copy(std::string path);

// The pixels' rectangle of a larger image.
core::RgbaImage crop(const core::RgbaImage& image, std::uint32_t x, std::uint32_t y,
                     std::uint32_t width, std::uint32_t height);

}  // namespace glimra::platform::wayland
