// SPDX-License-Identifier: MIT
#pragma once
// Per-row signatures of a frame, so that frames can be compared without keeping their pixels.
//
//   FrameSignatures s = compute_signatures(frame);
//   s.rows[i]    FNV-1a (64-bit) over r, g, b of row i's central columns [c0, c1)
//   s.detail[i]  1 when the luma spread of those columns is above 12, else 0
//
// c0 = floor(width / 40) and c1 = max(width - c0, c0 + 1), so the outer 2.5 % on each side
// (scrollbars, frame borders) never count and at least one column always does.
#include <cstdint>
#include <utility>
#include <vector>

#include "core/image.hpp"

namespace glimra::core {

struct FrameSignatures {
    std::vector<std::uint64_t> rows;
    std::vector<std::uint8_t> detail;  // 0 or 1 per row; bytes, not bits, for the match's loop

    [[nodiscard]] std::size_t size() const { return rows.size(); }
    bool operator==(const FrameSignatures&) const = default;
};

// The central columns [c0, c1) of a frame `width` pixels wide (an empty range for width 0).
std::pair<std::uint32_t, std::uint32_t> central_columns(std::uint32_t width);

// One signature and one detail flag per row; an invalid image gives none.
FrameSignatures compute_signatures(const RgbaImage& frame);

}  // namespace glimra::core
