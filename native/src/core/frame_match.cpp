#include "core/frame_match.hpp"

#include <algorithm>
#include <limits>

namespace glimra::core {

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
    std::int64_t best_score = std::numeric_limits<std::int64_t>::min();
    std::size_t best_s = 0, best_m = 0, best_k = 0;
    for (std::size_t s = 1; s < limit; ++s) {
        std::size_t k = 0, m = 0;
        for (std::size_t l = 0; l + s < n; ++l) {
            if (next.detail[l]) {
                ++k;
                m += next.rows[l] == reference.rows[l + s] ? 1 : 0;
            }
        }
        if (k == 0) {
            continue;
        }
        const std::int64_t score = 3 * static_cast<std::int64_t>(m) - static_cast<std::int64_t>(k);
        if (score > best_score) {
            best_score = score;
            best_s = s;
            best_m = m;
            best_k = k;
        }
    }
    if (best_m <= 3 || 10 * best_m < 6 * best_k) {
        return MatchOutcome::unknown();
    }
    return MatchOutcome::rows(static_cast<std::uint32_t>(best_s));
}

}  // namespace glimra::core
