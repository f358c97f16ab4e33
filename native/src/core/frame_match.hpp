// SPDX-License-Identifier: MIT
#pragma once
// How far the page moved between two frames, judged on their row signatures.
//
//   MatchOutcome o = match_frames(reference, next);
//   o.kind == MatchKind::None     the frames are identical: no movement
//   o.kind == MatchKind::Rows     the content moved up by o.offset rows (o.offset >= 1)
//   o.kind == MatchKind::Unknown  they differ but no offset is trustworthy
//   debug_form(o)                 "None", "Rows(37)" or "Unknown", as the scroll log writes it
//
// Offsets 1 .. limit - 1 are tried, limit = n - floor(n / 10), n the smaller row count; only
// detail rows of `next` are compared. The best score 3m - k wins (ties to the smaller offset) and
// is trusted when m >= 4 and m is at least 60 % of k.
#include <cstdint>
#include <string>

#include "core/frame_signatures.hpp"

namespace glimra::core {

enum class MatchKind { None, Rows, Unknown };

struct MatchOutcome {
    MatchKind kind = MatchKind::Unknown;
    std::uint32_t offset = 0;  // set for Rows only

    static MatchOutcome none() { return {MatchKind::None, 0}; }
    static MatchOutcome rows(std::uint32_t s) { return {MatchKind::Rows, s}; }
    static MatchOutcome unknown() { return {MatchKind::Unknown, 0}; }
    bool operator==(const MatchOutcome&) const = default;
};

std::string debug_form(const MatchOutcome& outcome);

MatchOutcome match_frames(const FrameSignatures& reference, const FrameSignatures& next);

}  // namespace glimra::core
