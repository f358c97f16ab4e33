// SPDX-License-Identifier: MIT
#include "core/stitched_image.hpp"

#include <algorithm>
#include <utility>

namespace glimra::core {

// Grows one image downwards: it takes over the first frame, copies the bottom rows of later frames
// onto its end and finally moves the buffer out.
StitchedImage::StitchedImage(RgbaImage first_frame) : m_image(std::move(first_frame)) {
    if (!m_image.valid()) {
        m_image = RgbaImage{};
    }
}

void StitchedImage::append(const RgbaImage& frame, std::uint32_t offset) {
    if (!frame.valid() || frame.width != m_image.width) {
        return;
    }
    // An offset beyond the frame's height adds the whole frame. With a 300x400 frame and offset
    // 37, copying starts at row 363, byte 363 * 1200 = 435600.
    const std::uint32_t rows = std::min(offset, frame.height);
    const std::size_t stride = std::size_t{frame.width} * 4;
    const auto first =
        frame.pixels.begin() + static_cast<std::ptrdiff_t>((frame.height - rows) * stride);
    m_image.pixels.insert(m_image.pixels.end(), first, frame.pixels.end());
    m_image.height += rows;
}

void StitchedImage::reserve_height(std::uint32_t height) {
    m_image.pixels.reserve(std::size_t{m_image.width} * 4 * height);
}

RgbaImage StitchedImage::finish() && {
    return std::move(m_image);
}

}  // namespace glimra::core
