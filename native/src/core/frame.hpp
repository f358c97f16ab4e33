// SPDX-License-Identifier: MIT
#pragma once
// A screen frame as grabbed: B,G,R,X rows top to bottom, in memory the frame shares with
// whoever made it (on X11 the shared segment the server wrote them into), so that the
// overlay paints and the page gets the very bytes of the grab.
#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "core/bytes.hpp"
#include "core/image.hpp"

namespace glimra::core {

struct BgrxFrame {
    std::shared_ptr<const std::uint8_t> rows;  // the top row's first byte; holds the memory
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    // The id the display server knows the rows' memory by, when they start a shared segment
    // it can read (X11: the grab's SysV segment), so a painter on that server can have it copy
    // them itself; -1 when there is none.
    std::int64_t shared_id = -1;

    [[nodiscard]] std::size_t size() const { return std::size_t{width} * height * 4; }
    [[nodiscard]] bool valid() const { return rows != nullptr; }
    [[nodiscard]] std::span<const std::uint8_t> pixels() const {
        return valid() ? std::span(rows.get(), size()) : std::span<const std::uint8_t>{};
    }
    // R,G,B,A with alpha 255, for whoever needs the pixels as an image.
    [[nodiscard]] RgbaImage to_rgba() const;
    // The rows as a BMP file, for a page that loads the image through the scheme.
    [[nodiscard]] SharedBytes to_bmp() const;
};

// Large buffers handed out again once nobody holds them, so that a new capture writes into
// memory that is already mapped instead of faulting in a fresh 33 MB at 4K.
class BufferPool {
public:
    // A buffer of `size` bytes, contents unspecified; the other free buffers go. Main
    // thread only.
    std::shared_ptr<std::vector<std::uint8_t>> take(std::size_t size);
    // Frees the buffers nobody holds but one, which the next capture writes into: between
    // captures nothing else needs them.
    void keep_one();

private:
    std::array<std::shared_ptr<std::vector<std::uint8_t>>, 2> m_buffers;
};

}  // namespace glimra::core
