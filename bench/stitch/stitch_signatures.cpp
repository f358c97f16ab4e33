// SPDX-License-Identifier: MIT
// Row signatures of a 1920 x 1000 frame against the memory floor (a copy of and a sum over the
// same bytes), and the match of two 1000-row frames against the plain offset search.
#include <cstdio>
#include <cstring>
#include <limits>
#include <numeric>

#include "core/frame_match.hpp"
#include "core/frame_signatures.hpp"
#include "page_frames.hpp"
#include "plain_match.hpp"
#include "timing.hpp"

using namespace glimra;
using namespace glimra::core;

namespace {

// The rate comes from the fastest run, not the median: a frame of 7.68 MB whose fastest run took 2
// ms prints as 3840 MB/s.
void print(const char* what, bench::Timing t, double bytes) {
    std::printf("  %-44s %8.3f ms median %8.3f ms min  %7.0f MB/s\n", what, t.median_ms, t.min_ms,
                bytes / 1e6 / (t.min_ms / 1e3));
}

}  // namespace

int main() {
    // An odd count gives a true middle run: time_runs takes element 41 / 2 = 20 of the sorted
    // times, with 20 runs on each side.
    constexpr int kRuns = 41;
    const RgbaImage tall = test::screenshot(1920, 3000, 3);
    const RgbaImage frame = test::rows_of(tall, 0, 1000);
    const double bytes = static_cast<double>(frame.pixels.size());
    // Allocated and zero-filled before any timing, so the copy runs do not pay for memory touched
    // for the first time.
    std::vector<std::uint8_t> copy(frame.pixels.size());

    std::printf("Row signatures, 1920 x 1000 RGBA frame (%.1f MB)\n", bytes / 1e6);
    print("memcpy of the frame (floor)",
          bench::time_runs(kRuns,
                           [&] {
                               std::memcpy(copy.data(), frame.pixels.data(), copy.size());
                               bench::keep(copy[copy.size() / 2]);
                           }),
          bytes);
    print("sum over the frame's bytes (floor)",
          bench::time_runs(
              kRuns,
              [&] {
                  const auto* p = reinterpret_cast<const std::uint64_t*>(frame.pixels.data());
                  // The start value sets the type of the sum. With a plain 0, std::accumulate
                  // would add up in an int instead of 64 bits.
                  bench::keep(std::accumulate(p, p + frame.pixels.size() / 8, std::uint64_t{0}));
              }),
          bytes);
    print("compute_signatures",
          bench::time_runs(kRuns, [&] { bench::keep(compute_signatures(frame).rows[500]); }),
          bytes);

    struct Pair {
        const char* what;
        FrameSignatures reference, next;
    };
    auto signatures_at = [&](const RgbaImage& img, std::uint32_t top) {
        return compute_signatures(test::rows_of(img, top, 1000));
    };
    // Even rows get a pixel at every third column and odd rows stay as blank left them, so the
    // picture repeats every two rows. After a move of one row, the offsets 1, 3, 5 and so on line
    // up equally well.
    const RgbaImage stripes = [] {
        RgbaImage img = test::blank(1920, 2000);
        for (std::uint32_t y = 0; y < img.height; y += 2) {
            for (std::uint32_t x = 0; x < img.width; x += 3) {
                test::put(img, x, y, 0, 0, 0);
            }
        }
        return img;
    }();
    // Each frame is 1000 rows high, so tops 0 and 450 share 550 rows, 0 and 3 share 997, and 0 and
    // 2000 share none. A top must leave 1000 rows below it: at most 2000 in tall and 1000 in
    // stripes.
    const Pair pairs[] = {
        {"moved 450 rows (a usual step)", signatures_at(tall, 0), signatures_at(tall, 450)},
        {"moved 3 rows", signatures_at(tall, 0), signatures_at(tall, 3)},
        {"unrelated frames", signatures_at(tall, 0), signatures_at(tall, 2000)},
        {"two-row stripes moved 1 (worst case)", signatures_at(stripes, 0),
         signatures_at(stripes, 1)},
    };
    std::printf("\nMatch of two 1000-row frames (outcome; fast search vs the plain one)\n");
    for (const auto& p : pairs) {
        const MatchOutcome fast = match_frames(p.reference, p.next);
        const MatchOutcome plain = test::plain_match(p.reference, p.next);
        const auto tf =
            bench::time_runs(kRuns, [&] { bench::keep(match_frames(p.reference, p.next)); });
        const auto tp =
            bench::time_runs(kRuns, [&] { bench::keep(test::plain_match(p.reference, p.next)); });
        // A difference between the two searches shows only in this text; the exit status stays 0.
        std::printf("  %-38s %-10s fast %7.3f ms  plain %7.3f ms (min %.3f / %.3f)%s\n", p.what,
                    debug_form(fast).c_str(), tf.median_ms, tp.median_ms, tf.min_ms, tp.min_ms,
                    fast == plain ? "" : "  OUTCOMES DIFFER");
    }
    return 0;
}
