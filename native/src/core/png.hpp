// SPDX-License-Identifier: MIT
#pragma once
// PNG decoding to 8-bit RGBA (any colour type, depth or interlace) and PNG encoding of RGBA.
#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <vector>

#include "core/image.hpp"

namespace glimra::core {

// Errors read "the image could not be read: " and the decoder's own detail. Images beyond
// the sizes in core/limits.hpp are refused from their header, before any allocation.
std::expected<RgbaImage, std::string> decode_png(std::span<const std::uint8_t> bytes);

// The most an image may measure, side by side: a page's export is an area of the frozen
// monitor, never more.
struct ImageBounds {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
};

// As above, but an image wider or taller than `bounds` is refused from its header, and the
// decode never holds more than the rows it has read plus a small chunk cache: a header that
// lies about the size costs nothing before the pixels run out.
std::expected<RgbaImage, std::string> decode_png(std::span<const std::uint8_t> bytes,
                                                 ImageBounds bounds);

// The width and height a PNG's header declares, read without decoding anything.
std::expected<ImageBounds, std::string> png_size(std::span<const std::uint8_t> bytes);

std::expected<std::vector<std::uint8_t>, std::string> encode_png(const RgbaImage& image);

}  // namespace glimra::core
