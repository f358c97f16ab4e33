#pragma once
// A screen frame as grabbed: B,G,R,X rows top to bottom, inside a buffer it shares with the
// BMP file around it, so that the overlay paints and the page decodes the same bytes.
#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "core/bytes.hpp"
#include "core/image.hpp"

namespace glimra::core {

struct BgrxFrame {
    SharedBytes bytes;       // holds the pixels
    std::size_t offset = 0;  // of the top row in `bytes`
    std::uint32_t width = 0;
    std::uint32_t height = 0;

    [[nodiscard]] std::size_t size() const { return std::size_t{width} * height * 4; }
    [[nodiscard]] bool valid() const { return bytes && offset + size() <= bytes->size(); }
    [[nodiscard]] std::span<const std::uint8_t> pixels() const {
        return valid() ? std::span(*bytes).subspan(offset, size())
                       : std::span<const std::uint8_t>{};
    }
    // R,G,B,A with alpha 255, for whoever needs the pixels as an image.
    [[nodiscard]] RgbaImage to_rgba() const;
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
