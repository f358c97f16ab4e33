// SPDX-License-Identifier: MIT
#pragma once
// The tall image a scrolling capture builds: the first frame, then the rows that came into view.
//
//   StitchedImage image(first_frame);      // a copy of the first frame
//   image.reserve_height(40000 + h);       // optional: one allocation instead of regrowing
//   image.append(frame, s);                // after Rows(s): frame's bottom min(s, h) rows
//   image.height();
//   RgbaImage result = std::move(image).finish();
//
// Rows are only ever added at the end, and the buffer always holds width * 4 * height bytes.
#include <cstdint>

#include "core/image.hpp"

namespace glimra::core {

class StitchedImage {
public:
    explicit StitchedImage(RgbaImage first_frame);

    // A frame of another width (or an invalid one) is ignored, so the image stays whole.
    void append(const RgbaImage& frame, std::uint32_t offset);
    // Makes room for an image of `height` rows so that growing never copies what is there.
    void reserve_height(std::uint32_t height);

    [[nodiscard]] std::uint32_t width() const { return m_image.width; }
    [[nodiscard]] std::uint32_t height() const { return m_image.height; }
    [[nodiscard]] const RgbaImage& image() const { return m_image; }

    RgbaImage finish() &&;

private:
    RgbaImage m_image;
};

}  // namespace glimra::core
