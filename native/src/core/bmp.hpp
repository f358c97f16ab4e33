// SPDX-License-Identifier: MIT
#pragma once
// BMP file encoding of an RGBA image: 32 bpp with alpha, top-down rows.
#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <vector>

#include "core/image.hpp"

namespace glimra::core {

// A BITMAPV4HEADER with BI_BITFIELDS masks, which web engines decode with alpha intact.
std::expected<std::vector<std::uint8_t>, std::string> encode_bmp(const RgbaImage& image);

inline constexpr std::size_t bmp_header_size = 14 + 108;

// A BMP file around B,G,R,X rows as a screen grab delivers them: the masks say where blue,
// green and red lie and that there is no alpha, so no pixel is touched to make the file. The
// rows start 16-byte aligned after a gap, so the native side can paint them where they are.
inline constexpr std::size_t bgrx_bmp_pixel_offset = 128;

// The file's whole size for a width x height frame, or why there is no such file.
std::expected<std::size_t, std::string> bgrx_bmp_size(std::uint32_t width, std::uint32_t height);

// Writes the headers into the first `bgrx_bmp_pixel_offset` bytes of `file`, which is
// `bgrx_bmp_size` bytes long; the rows go after them.
void write_bgrx_bmp_header(std::span<std::uint8_t> file, std::uint32_t width, std::uint32_t height);

}  // namespace glimra::core
