// SPDX-License-Identifier: MIT
#pragma once
// Row signatures and the frame match written straight from their rules, with no thought for
// speed: what the fast ones are checked and timed against.
#include <algorithm>
#include <cstdint>
#include <limits>

#include "core/frame_match.hpp"
#include "core/frame_signatures.hpp"

namespace glimra::test {

using core::FrameSignatures;
using core::MatchOutcome;
using core::RgbaImage;

// Turns each row of a frame into a hash and a detail flag, then finds how far the next frame has
// scrolled by trying each shift and counting equal rows. Both frames must go through the same
// signature function, since rows are compared by hash alone. The flags keep flat rows, which look
// alike anywhere, from voting for a shift.
inline FrameSignatures plain_signatures(const RgbaImage& frame) {
    FrameSignatures out;
    // A fortieth of the width is left out on each side: at 400 pixels, columns 10 to 389 count.
    const std::uint32_t c0 = frame.width / 40;
    const std::uint32_t c1 = std::max(frame.width - c0, c0 + 1);
    for (std::uint32_t y = 0; y < frame.height; ++y) {
        std::uint64_t hash = 14695981039346656037ull;
        int low = 255, high = 0;
        for (std::uint32_t c = c0; c < c1; ++c) {
            const std::uint8_t* p = &frame.pixels[(std::size_t{y} * frame.width + c) * 4];
            for (int i = 0; i < 3; ++i) {
                hash = (hash ^ p[i]) * 1099511628211ull;
            }
            const int luma = (3 * p[0] + 6 * p[1] + p[2]) / 10;
            low = std::min(low, luma);
            high = std::max(high, luma);
        }
        out.rows.push_back(hash);
        out.detail.push_back(high - low > 12);
    }
    return out;
}

inline MatchOutcome plain_match(const FrameSignatures& r, const FrameSignatures& nx) {
    const std::size_t n = std::min(r.size(), nx.size());
    if (n == 0) {
        return MatchOutcome::unknown();
    }
    // This runs before the detail test, so two identical blank frames count as unmoved, not
    // unknown.
    if (std::equal(r.rows.begin(), r.rows.begin() + n, nx.rows.begin())) {
        return MatchOutcome::none();
    }
    // Keeps more than a tenth of the rows overlapping: with 100 rows the largest shift is 89,
    // which leaves 11 to compare.
    const std::size_t limit = n - n / 10;
    std::int64_t best = std::numeric_limits<std::int64_t>::min();
    std::size_t best_s = 0, best_m = 0, best_k = 0;
    for (std::size_t s = 1; s < limit; ++s) {
        std::size_t k = 0, m = 0;
        for (std::size_t l = 0; l + s < n; ++l) {
            if (nx.detail[l]) {
                ++k;
                m += nx.rows[l] == r.rows[l + s];
            }
        }
        if (k == 0) {
            continue;
        }
        // A matching row adds 2 and a differing one takes 1 away, so long overlaps beat short ones
        // of equal quality. On a tie the smaller shift stays.
        const std::int64_t score = 3 * std::int64_t(m) - std::int64_t(k);
        if (score > best) {
            best = score;
            best_s = s;
            best_m = m;
            best_k = k;
        }
    }
    // Needs at least 4 equal rows and 60 % of the detailed ones: 6 of 10 pass, 3 of 3 do not.
    if (best_m <= 3 || 10 * best_m < 6 * best_k) {
        return MatchOutcome::unknown();
    }
    return MatchOutcome::rows(static_cast<std::uint32_t>(best_s));
}

}  // namespace glimra::test
