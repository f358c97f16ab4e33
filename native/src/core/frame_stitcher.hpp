// SPDX-License-Identifier: MIT
#pragma once
// Frame-by-frame stitching of a scrolling capture on real windows: bands that do not scroll,
// small changes that are not a scroll, and steps that land between pixel rows.
//
//   FrameStitcher stitcher(first_frame);
//   StitchMatch m = stitcher.match(frame);          // m.outcome: None, Rows(s) or Unknown
//   if (accepted) log = stitcher.accept(frame, m);  // after Rows only; a line when bands change
//   stitcher.height();                              // the result's rows so far, footer included
//   RgbaImage result = std::move(stitcher).finish();
//
// Fixed bands: the rows at the top and at the bottom of the area that are the same in both
// frames while the rows between them moved (a sticky header, a fixed footer, a status bar).
// A band counts only when it holds a row with detail, so blank margins are not bands. The
// bands are left out of the matching; the header stays where the first frame has it (the top
// of the result), the footer is added once, from the last frame, at the result's bottom.
//
// Small changes: frames whose differing rows (same place, other content) are at most
// few_changed_rows(height) and whose moving part does not match at any offset are None: a
// caret, a spinner, a clock, a hover or a scrollbar thumb. Inside a match's overlap the newer
// frame's rows replace the older ones, so what changed comes from the newer frame.
//
// Fractional steps: when no whole offset matches the row signatures, a coarse profile of each
// row (the luma of 16 column blocks) is matched against the reference moved by s and by s plus
// a quarter, a half or three quarters of a row, and trusted only when the best fit is clearly
// better than any other offset. The step is then stitched at the nearest whole row.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/frame_match.hpp"
#include "core/frame_signatures.hpp"
#include "core/image.hpp"

namespace glimra::core {

struct FixedBands {
    std::uint32_t top = 0;
    std::uint32_t bottom = 0;
    bool operator==(const FixedBands&) const = default;
};

// Rows that differ in place between two frames' signatures.
std::uint32_t changed_rows(const FrameSignatures& a, const FrameSignatures& b);

// At most one row in twelve of the area, and never more than 32 rows.
std::uint32_t few_changed_rows(std::uint32_t height);

// The luma sums of 16 column blocks per row, for the sub-pixel match.
struct RowProfiles {
    static constexpr std::uint32_t blocks = 16;
    std::vector<std::int32_t> sums;  // rows * blocks
    [[nodiscard]] std::size_t rows() const { return sums.size() / blocks; }
};
RowProfiles compute_profiles(const RgbaImage& frame);

struct StitchMatch {
    MatchOutcome outcome;
    FixedBands bands;            // found between the reference and this frame; for Rows only
    std::uint32_t same_top = 0;  // rows from the top that equal the reference's in place
    std::uint32_t changed = 0;   // rows that differ in place from the reference
    bool fractional = false;     // Rows found by the sub-pixel match
    FrameSignatures signatures;  // of the frame, kept for when it becomes the reference
    RowProfiles profiles;
};

// The match alone, on signatures and profiles of two frames.
StitchMatch match_with_bands(const FrameSignatures& reference, const RowProfiles& reference_rows,
                             FrameSignatures next, RowProfiles next_rows);

// A sub-pixel offset of `next` against `reference` over rows [from, to) of both, or none.
std::optional<std::uint32_t> match_fractional(const RowProfiles& reference, const RowProfiles& next,
                                              std::uint32_t from, std::uint32_t to);

std::string log_fixed_bands(const FixedBands& bands);

class FrameStitcher {
public:
    explicit FrameStitcher(RgbaImage first_frame, std::uint32_t reserve_rows = 0);

    [[nodiscard]] StitchMatch match(const RgbaImage& frame) const;
    // Takes `frame` (matched as Rows) as the new reference and adds its new rows. Answers the
    // log line when the bands are not those of the last accepted frame.
    std::optional<std::string> accept(RgbaImage frame, StitchMatch match);
    // Takes `frame`, which matched nothing, as if it followed the reference with no overlap:
    // its moving rows go in after the result's, with whatever lay between them lost.
    void accept_jump(RgbaImage frame, StitchMatch match);

    [[nodiscard]] std::uint32_t width() const { return m_image.width; }
    // Rows of the result as it would be finished now.
    [[nodiscard]] std::uint32_t height() const { return m_image.height + m_bands.bottom; }
    [[nodiscard]] const FixedBands& bands() const { return m_bands; }
    // The result's rows above the footer.
    [[nodiscard]] std::uint32_t body_rows() const { return m_image.height; }
    [[nodiscard]] const FrameSignatures& reference_signatures() const {
        return m_reference_signatures;
    }
    // Rows of the area that move (the area less its bands).
    [[nodiscard]] std::uint32_t moving_rows() const {
        return m_reference.height - m_bands.top - m_bands.bottom;
    }

    RgbaImage finish() &&;

private:
    void append_rows(const RgbaImage& from, std::uint32_t first, std::uint32_t count);
    void drop_rows(std::uint32_t count);

    RgbaImage m_image;
    RgbaImage m_reference;
    FrameSignatures m_reference_signatures;
    RowProfiles m_reference_profiles;
    FixedBands m_bands;
    std::uint32_t m_tail_start = 0;  // the reference's first row that the image ends with
};

}  // namespace glimra::core
