// SPDX-License-Identifier: MIT
#pragma once
// Turning an XImage of the screen into the program's RGBA image.
#include <X11/Xlib.h>

#include <cstdint>
#include <expected>
#include <span>

#include "core/capture_error.hpp"
#include "core/image.hpp"

namespace glimra::platform::x11 {

// 32 bits per pixel, blue in the lowest byte, on a little-endian host: what nearly every
// X server delivers, and what core::bgra_to_rgba converts.
bool is_bgrx(const XImage& image);

// The image's pixels as RGBA with alpha 255 (the pad byte of a depth-24 screen is garbage).
// BGRX images take one pass of copying and swapping; any other true-colour layout goes
// through its channel masks pixel by pixel.
std::expected<core::RgbaImage, core::CaptureError> rgba_from_ximage(XImage& image);

// The image's pixels as B,G,R,X rows into `out` (width x height x 4 bytes): a plain copy of
// the rows for BGRX images, else through the RGBA conversion.
std::expected<void, core::CaptureError> bgrx_from_ximage(XImage& image,
                                                         std::span<std::uint8_t> out);

}  // namespace glimra::platform::x11
