// SPDX-License-Identifier: MIT
#include "core/frame.hpp"

#include <cstring>

#include "core/bmp.hpp"
#include "core/pixel_format.hpp"

namespace glimra::core {

RgbaImage BgrxFrame::to_rgba() const {
    const auto in = pixels();
    RgbaImage out{width, height, {in.begin(), in.end()}};
    bgra_to_rgba(out.pixels, AlphaRule::Opaque);
    return out;
}

SharedBytes BgrxFrame::to_bmp() const {
    const auto size = bgrx_bmp_size(width, height);
    if (!valid() || !size) return share_bytes({});  // answered as no image
    std::vector<std::uint8_t> file(*size);
    write_bgrx_bmp_header(file, width, height);
    std::memcpy(file.data() + bgrx_bmp_pixel_offset, rows.get(), this->size());
    return share_bytes(std::move(file));
}

std::shared_ptr<std::vector<std::uint8_t>> BufferPool::take(std::size_t size) {
    // A use count of one: only the pool holds it, and nobody can get it from anywhere else.
    std::shared_ptr<std::vector<std::uint8_t>> chosen;
    for (auto& buffer : m_buffers) {
        if (!buffer || buffer.use_count() > 1) continue;
        if (!chosen && buffer->size() == size) {
            chosen = buffer;
        } else {
            buffer.reset();  // a spare: freed before any new one is made, not after
        }
    }
    if (chosen) return chosen;
    for (auto& buffer : m_buffers) {
        if (!buffer) {
            buffer = std::make_shared<std::vector<std::uint8_t>>(size);
            return buffer;
        }
    }
    return std::make_shared<std::vector<std::uint8_t>>(size);
}

void BufferPool::keep_one() {
    bool kept = false;
    for (auto& buffer : m_buffers) {
        if (!buffer || buffer.use_count() > 1) continue;
        if (kept) buffer.reset();
        kept = true;
    }
}

}  // namespace glimra::core
