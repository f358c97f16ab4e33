// SPDX-License-Identifier: MIT
#include "core/frame_match.hpp"

#include <algorithm>
#include <limits>

namespace glimra::core {

namespace {

struct Row {
    std::uint64_t signature;
    std::uint32_t index;
    auto operator<=>(const Row&) const = default;
};

// m(s) for every offset s below `limit`: how many detail rows l of `next` have
// next[l] == reference[l + s] with l + s < n. Instead of comparing every row with every row, each
// detail row of `next` visits only the reference rows that carry its signature, so the work is
// the number of equal pairs (a few per row on real pages) rather than n * n / 2.
std::vector<std::uint32_t> matches_per_offset(const FrameSignatures& reference,
                                              const FrameSignatures& next, std::size_t n,
                                              std::size_t limit) {
    std::vector<Row> sorted(n);
    for (std::size_t j = 0; j < n; ++j) {
        sorted[j] = {reference.rows[j], static_cast<std::uint32_t>(j)};
    }
    std::sort(sorted.begin(), sorted.end());
    std::vector<std::uint32_t> m(limit, 0);
    for (std::size_t l = 0; l < n; ++l) {
        if (!next.detail[l]) {
            continue;
        }
        // Reference rows j with the same signature and l < j < l + limit, in index order.
        auto it = std::lower_bound(sorted.begin(), sorted.end(),
                                   Row{next.rows[l], static_cast<std::uint32_t>(l + 1)});
        for (; it != sorted.end() && it->signature == next.rows[l] && it->index < l + limit; ++it) {
            ++m[it->index - l];
        }
    }
    return m;
}

}  // namespace

std::string debug_form(const MatchOutcome& outcome) {
    switch (outcome.kind) {
        case MatchKind::None:
            return "None";
        case MatchKind::Rows:
            return "Rows(" + std::to_string(outcome.offset) + ")";
        case MatchKind::Unknown:
            break;
    }
    return "Unknown";
}

MatchOutcome match_frames(const FrameSignatures& reference, const FrameSignatures& next) {
    const std::size_t n = std::min(reference.size(), next.size());
    if (n == 0) {
        return MatchOutcome::unknown();
    }
    if (std::equal(reference.rows.begin(), reference.rows.begin() + n, next.rows.begin())) {
        return MatchOutcome::none();
    }
    const std::size_t limit = n - n / 10;
    const std::vector<std::uint32_t> m = matches_per_offset(reference, next, n, limit);
    // k(s) counts the detail rows of `next` above row n - s: a prefix count.
    std::vector<std::uint32_t> details_before(n + 1, 0);
    for (std::size_t l = 0; l < n; ++l) {
        details_before[l + 1] = details_before[l] + (next.detail[l] ? 1 : 0);
    }
    std::int64_t best_score = std::numeric_limits<std::int64_t>::min();
    std::size_t best_s = 0, best_m = 0, best_k = 0;
    for (std::size_t s = 1; s < limit; ++s) {
        const std::size_t k = details_before[n - s];
        if (k == 0) {
            continue;
        }
        const std::int64_t score = 3 * std::int64_t{m[s]} - static_cast<std::int64_t>(k);
        if (score > best_score) {  // strictly: on equal scores the smaller offset stays
            best_score = score;
            best_s = s;
            best_m = m[s];
            best_k = k;
        }
    }
    if (best_m <= 3 || 10 * best_m < 6 * best_k) {
        return MatchOutcome::unknown();
    }
    return MatchOutcome::rows(static_cast<std::uint32_t>(best_s));
}

}  // namespace glimra::core
