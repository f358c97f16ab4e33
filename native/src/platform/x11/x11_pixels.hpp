#pragma once
// Turning an XImage of the screen into the program's RGBA image.
#include <X11/Xlib.h>

#include <expected>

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

}  // namespace glimra::platform::x11
