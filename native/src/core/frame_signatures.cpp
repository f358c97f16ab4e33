// SPDX-License-Identifier: MIT
#include "core/frame_signatures.hpp"

#include <algorithm>
#include <array>

namespace glimra::core {

namespace {

constexpr std::uint64_t kFnvOffset = 0xcbf29ce484222325ull;
constexpr std::uint64_t kFnvPrime = 0x100000001b3ull;
constexpr int kFlatSpread = 12;
// Rows hashed side by side: one row's FNV chain is a string of dependent multiplies, so the CPU
// only keeps busy with several independent chains in flight.
constexpr std::size_t kLanes = 4;

template <std::size_t Lanes>
void hash_rows(const std::uint8_t* first, std::size_t stride, std::size_t pixels,
               std::uint64_t* rows, std::uint8_t* detail) {
    std::array<std::uint64_t, Lanes> hash;
    std::array<int, Lanes> low, high;
    hash.fill(kFnvOffset);
    low.fill(2550);
    high.fill(0);
    for (std::size_t i = 0; i < pixels * 4; i += 4) {
#pragma GCC unroll 8
        for (std::size_t r = 0; r < Lanes; ++r) {
            const std::uint8_t* p = first + r * stride + i;
            hash[r] = (((hash[r] ^ p[0]) * kFnvPrime ^ p[1]) * kFnvPrime ^ p[2]) * kFnvPrime;
            // luma = floor(weighted / 10) only grows with the weighted sum, so the extremes of the
            // sum give the extremes of luma without a division per pixel.
            const int weighted = 3 * p[0] + 6 * p[1] + p[2];
            low[r] = std::min(low[r], weighted);
            high[r] = std::max(high[r], weighted);
        }
    }
    for (std::size_t r = 0; r < Lanes; ++r) {
        rows[r] = hash[r];
        detail[r] = (high[r] / 10 - low[r] / 10) > kFlatSpread ? 1 : 0;
    }
}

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
    const std::size_t pixels = c1 - c0;
    const std::uint8_t* start = frame.pixels.data() + std::size_t{c0} * 4;
    out.rows.resize(frame.height);
    out.detail.resize(frame.height);
    std::size_t y = 0;
    for (; y + kLanes <= frame.height; y += kLanes) {
        hash_rows<kLanes>(start + y * stride, stride, pixels, &out.rows[y], &out.detail[y]);
    }
    for (; y < frame.height; ++y) {
        hash_rows<1>(start + y * stride, stride, pixels, &out.rows[y], &out.detail[y]);
    }
    return out;
}

}  // namespace glimra::core
