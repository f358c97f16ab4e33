// SPDX-License-Identifier: MIT
#include "core/frame_stitcher.hpp"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <limits>
#include <utility>

namespace glimra::core {

namespace {

FrameSignatures slice(const FrameSignatures& s, std::size_t from, std::size_t to) {
    FrameSignatures out;
    out.rows.assign(s.rows.begin() + static_cast<std::ptrdiff_t>(from),
                    s.rows.begin() + static_cast<std::ptrdiff_t>(to));
    out.detail.assign(s.detail.begin() + static_cast<std::ptrdiff_t>(from),
                      s.detail.begin() + static_cast<std::ptrdiff_t>(to));
    return out;
}

// The fit of `next` row l to the reference row l + s + f / 4, over the rows both frames have,
// as the mean of the blocks' absolute differences (times 4).
std::int64_t fit(const std::int32_t* ref, const std::int32_t* next, std::size_t m, std::size_t s,
                 int f) {
    constexpr std::size_t b = RowProfiles::blocks;
    const std::size_t overlap = m - s - 1;
    std::int64_t error = 0;
    for (std::size_t l = 0; l < overlap; ++l) {
        const std::int32_t* r0 = ref + (l + s) * b;
        const std::int32_t* r1 = r0 + b;
        const std::int32_t* n = next + l * b;
        for (std::size_t k = 0; k < b; ++k) {
            error += std::abs(4 * n[k] - ((4 - f) * r0[k] + f * r1[k]));
        }
    }
    return error / static_cast<std::int64_t>(overlap);
}

}  // namespace

std::uint32_t changed_rows(const FrameSignatures& a, const FrameSignatures& b) {
    const std::size_t n = std::min(a.size(), b.size());
    std::uint32_t changed = 0;
    for (std::size_t i = 0; i < n; ++i) changed += a.rows[i] != b.rows[i];
    return changed + static_cast<std::uint32_t>(std::max(a.size(), b.size()) - n);
}

std::uint32_t few_changed_rows(std::uint32_t height) {
    return std::clamp(height / 12, 1u, 32u);
}

RowProfiles compute_profiles(const RgbaImage& frame) {
    RowProfiles out;
    if (!frame.valid() || frame.width == 0) return out;
    const auto [c0, c1] = central_columns(frame.width);
    const std::uint32_t span = c1 - c0;
    std::array<std::uint32_t, RowProfiles::blocks + 1> edge{};
    for (std::uint32_t k = 0; k <= RowProfiles::blocks; ++k) {
        edge[k] = static_cast<std::uint32_t>(std::uint64_t{span} * k / RowProfiles::blocks);
    }
    out.sums.assign(std::size_t{frame.height} * RowProfiles::blocks, 0);
    for (std::uint32_t y = 0; y < frame.height; ++y) {
        const std::uint8_t* row = frame.pixels.data() + (std::size_t{y} * frame.width + c0) * 4;
        std::int32_t* sums = &out.sums[std::size_t{y} * RowProfiles::blocks];
        for (std::uint32_t k = 0; k < RowProfiles::blocks; ++k) {
            std::int32_t sum = 0;
            for (std::uint32_t x = edge[k]; x < edge[k + 1]; ++x) {
                const std::uint8_t* p = row + std::size_t{x} * 4;
                sum += 3 * p[0] + 6 * p[1] + p[2];
            }
            sums[k] = sum;
        }
    }
    return out;
}

std::optional<std::uint32_t> match_fractional(const RowProfiles& reference, const RowProfiles& next,
                                              std::uint32_t from, std::uint32_t to) {
    constexpr std::size_t b = RowProfiles::blocks;
    if (to > reference.rows() || to > next.rows() || to <= from) return std::nullopt;
    const std::size_t m = to - from;
    // A fifth of the rows at least must overlap: short overlaps fit by chance.
    const std::size_t limit = m - m / 5;
    if (limit < 2 || m < 16) return std::nullopt;
    const std::int32_t* ref = reference.sums.data() + std::size_t{from} * b;
    const std::int32_t* nxt = next.sums.data() + std::size_t{from} * b;
    std::vector<std::int64_t> best_per_offset(limit, std::numeric_limits<std::int64_t>::max());
    std::vector<int> best_quarter(limit, 0);
    for (std::size_t s = 1; s < limit; ++s) {
        for (int f = 0; f < 4; ++f) {
            const std::int64_t e = fit(ref, nxt, m, s, f);
            if (e < best_per_offset[s]) {
                best_per_offset[s] = e;
                best_quarter[s] = f;
            }
        }
    }
    std::size_t best = 1;
    for (std::size_t s = 2; s < limit; ++s) {
        if (best_per_offset[s] < best_per_offset[best]) best = s;
    }
    // Offsets next to the best fit share most of its rows: the rival is the best of the others.
    std::int64_t rival = std::numeric_limits<std::int64_t>::max();
    for (std::size_t s = 1; s < limit; ++s) {
        if (s + 2 < best || s > best + 2) rival = std::min(rival, best_per_offset[s]);
    }
    const std::int64_t e = best_per_offset[best];
    if (rival == std::numeric_limits<std::int64_t>::max() || rival == 0) return std::nullopt;
    if (4 * e > rival) return std::nullopt;
    const std::size_t whole = (4 * best + static_cast<std::size_t>(best_quarter[best]) + 2) / 4;
    return static_cast<std::uint32_t>(whole);
}

StitchMatch match_with_bands(const FrameSignatures& reference, const RowProfiles& reference_rows,
                             FrameSignatures next, RowProfiles next_rows) {
    StitchMatch out;
    const std::size_t n = std::min(reference.size(), next.size());
    out.signatures = std::move(next);
    out.profiles = std::move(next_rows);
    const FrameSignatures& nx = out.signatures;
    if (n == 0) return out;  // Unknown
    std::size_t first_changed = n, last_changed = 0, changed = 0;
    for (std::size_t i = 0; i < n; ++i) {
        if (reference.rows[i] != nx.rows[i]) {
            first_changed = std::min(first_changed, i);
            last_changed = i;
            ++changed;
        }
    }
    out.changed = static_cast<std::uint32_t>(changed);
    if (changed == 0) {
        out.outcome = MatchOutcome::none();
        return out;
    }
    const std::uint32_t few = few_changed_rows(static_cast<std::uint32_t>(n));
    // Each band ends at its innermost row that has detail and occurs once in the frame. Rows
    // next to it that are flat (a footer's padding, blank page) or that the page repeats (a
    // sidebar beside blank space) look the same moved or not: they may as well move, and so
    // the band does not change with the page under it.
    std::vector<std::uint64_t> sorted(nx.rows.begin(),
                                      nx.rows.begin() + static_cast<std::ptrdiff_t>(n));
    std::sort(sorted.begin(), sorted.end());
    auto telling = [&](std::size_t i) {
        if (!nx.detail[i]) return false;
        const auto [lo, hi] = std::equal_range(sorted.begin(), sorted.end(), nx.rows[i]);
        return hi - lo == 1;
    };
    std::size_t top = first_changed, bottom = n - 1 - last_changed;
    while (top > 0 && !telling(top - 1)) --top;
    while (bottom > 0 && !telling(n - bottom)) --bottom;
    const std::size_t moving = n - top - bottom;
    if (moving > few) {
        out.outcome = match_frames(slice(reference, top, n - bottom), slice(nx, top, n - bottom));
        if (out.outcome.kind == MatchKind::Unknown) {
            if (auto s =
                    match_fractional(reference_rows, out.profiles, static_cast<std::uint32_t>(top),
                                     static_cast<std::uint32_t>(n - bottom))) {
                out.outcome = MatchOutcome::rows(*s);
                out.fractional = true;
            }
        }
    }
    if (out.outcome.kind == MatchKind::Rows) {
        out.same_top = static_cast<std::uint32_t>(first_changed);
        out.bands = {static_cast<std::uint32_t>(top), static_cast<std::uint32_t>(bottom)};
    } else if (changed <= few) {
        out.outcome = MatchOutcome::none();
    } else {
        out.outcome = MatchOutcome::unknown();
    }
    return out;
}

std::string log_fixed_bands(const FixedBands& bands) {
    return "fixed bands: top " + std::to_string(bands.top) + ", bottom " +
           std::to_string(bands.bottom) + " rows";
}

FrameStitcher::FrameStitcher(RgbaImage first_frame, std::uint32_t reserve_rows)
    : m_reference_signatures(compute_signatures(first_frame)),
      m_reference_profiles(compute_profiles(first_frame)) {
    if (!first_frame.valid()) first_frame = RgbaImage{};
    m_image = first_frame;
    if (reserve_rows > m_image.height) {
        m_image.pixels.reserve(std::size_t{m_image.width} * 4 * reserve_rows);
    }
    m_reference = std::move(first_frame);
}

StitchMatch FrameStitcher::match(const RgbaImage& frame) const {
    if (!frame.valid() || frame.width != m_reference.width || frame.height != m_reference.height) {
        return {};  // Unknown: nothing to line up with
    }
    return match_with_bands(m_reference_signatures, m_reference_profiles, compute_signatures(frame),
                            compute_profiles(frame));
}

void FrameStitcher::append_rows(const RgbaImage& from, std::uint32_t first, std::uint32_t count) {
    const std::size_t stride = std::size_t{from.width} * 4;
    const auto begin = from.pixels.begin() + static_cast<std::ptrdiff_t>(first * stride);
    m_image.pixels.insert(m_image.pixels.end(), begin,
                          begin + static_cast<std::ptrdiff_t>(count * stride));
    m_image.height += count;
}

void FrameStitcher::drop_rows(std::uint32_t count) {
    count = std::min(count, m_image.height);
    m_image.height -= count;
    m_image.pixels.resize(std::size_t{m_image.width} * 4 * m_image.height);
}

std::optional<std::string> FrameStitcher::accept(RgbaImage frame, StitchMatch match) {
    if (match.outcome.kind != MatchKind::Rows || frame.width != m_reference.width ||
        frame.height != m_reference.height) {
        return std::nullopt;
    }
    const std::uint32_t h = frame.height;
    const FixedBands bands = match.bands;
    // The image ends where the reference's footer begins: move that end to the new footer.
    if (bands.bottom > m_bands.bottom) {
        drop_rows(bands.bottom - m_bands.bottom);
    } else if (bands.bottom < m_bands.bottom) {
        append_rows(m_reference, h - m_bands.bottom, m_bands.bottom - bands.bottom);
    }
    // The overlap and the new rows, all from the newer frame. The overlap starts no higher
    // than the reference's own rows in the image (its header rows are not among them).
    const std::uint32_t end = h - bands.bottom;
    const std::uint32_t s = std::min(match.outcome.offset, end - bands.top);
    // Rows at the top that did not change in place are not copied either: moved, they equal
    // what the image has; fixed (a header's edge that the band leaves out), they belong there.
    const std::uint32_t first = std::max(bands.top, match.same_top);
    const std::uint32_t from = std::min(std::max(first + s, m_tail_start), end);
    drop_rows(end - from);
    append_rows(frame, from - s, end - (from - s));
    m_tail_start = from - s;
    std::optional<std::string> line;
    if (bands != m_bands) line = log_fixed_bands(bands);
    m_bands = bands;
    m_reference = std::move(frame);
    m_reference_signatures = std::move(match.signatures);
    m_reference_profiles = std::move(match.profiles);
    return line;
}

void FrameStitcher::accept_jump(RgbaImage frame, StitchMatch match) {
    match.outcome = MatchOutcome::rows(moving_rows());
    match.bands = m_bands;
    (void)accept(std::move(frame), std::move(match));
}

RgbaImage FrameStitcher::finish() && {
    if (m_bands.bottom > 0 && m_reference.valid()) {
        append_rows(m_reference, m_reference.height - m_bands.bottom, m_bands.bottom);
    }
    return std::move(m_image);
}

}  // namespace glimra::core
