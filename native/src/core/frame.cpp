#include "core/frame.hpp"

#include "core/pixel_format.hpp"

namespace glimra::core {

RgbaImage BgrxFrame::to_rgba() const {
    const auto in = pixels();
    RgbaImage out{width, height, {in.begin(), in.end()}};
    bgra_to_rgba(out.pixels, AlphaRule::Opaque);
    return out;
}

std::shared_ptr<std::vector<std::uint8_t>> BufferPool::take(std::size_t size) {
    // A use count of one: only the pool holds it, and nobody can get it from anywhere else.
    for (auto& buffer : m_buffers) {
        if (buffer && buffer.use_count() == 1 && buffer->size() == size) return buffer;
    }
    for (auto& buffer : m_buffers) {
        if (!buffer || buffer.use_count() == 1) {
            buffer.reset();  // freed before the new one is made, not after
            buffer = std::make_shared<std::vector<std::uint8_t>>(size);
            return buffer;
        }
    }
    return std::make_shared<std::vector<std::uint8_t>>(size);
}

}  // namespace glimra::core
