#include "core/frame_signatures.hpp"

#include <algorithm>

namespace glimra::core {

namespace {

constexpr std::uint64_t kFnvOffset = 0xcbf29ce484222325ull;
constexpr std::uint64_t kFnvPrime = 0x100000001b3ull;
constexpr int kFlatSpread = 12;

}  // namespace

std::pair<std::uint32_t, std::uint32_t> central_columns(std::uint32_t width) {
    if (width == 0) {
        return {0, 0};
    }
    const std::uint32_t c0 = width / 40;
    return {c0, std::max(width - c0, c0 + 1)};
}

FrameSignatures compute_signatures(const RgbaImage& frame) {
    FrameSignatures out;
    if (!frame.valid() || frame.width == 0) {
        return out;
    }
    const auto [c0, c1] = central_columns(frame.width);
    const std::size_t stride = std::size_t{frame.width} * 4;
    out.rows.resize(frame.height);
    out.detail.resize(frame.height);
    for (std::uint32_t y = 0; y < frame.height; ++y) {
        const std::uint8_t* p = frame.pixels.data() + y * stride + std::size_t{c0} * 4;
        const std::uint8_t* end = frame.pixels.data() + y * stride + std::size_t{c1} * 4;
        std::uint64_t hash = kFnvOffset;
        int low = 255;
        int high = 0;
        for (; p != end; p += 4) {
            hash = (hash ^ p[0]) * kFnvPrime;
            hash = (hash ^ p[1]) * kFnvPrime;
            hash = (hash ^ p[2]) * kFnvPrime;
            const int luma = (3 * p[0] + 6 * p[1] + p[2]) / 10;
            low = std::min(low, luma);
            high = std::max(high, luma);
        }
        out.rows[y] = hash;
        out.detail[y] = (high - low) > kFlatSpread ? 1 : 0;
    }
    return out;
}

}  // namespace glimra::core
