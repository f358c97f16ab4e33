// SPDX-License-Identifier: MIT
// Peak memory of a scrolling capture that reaches the height limit: 1920 x 1000 frames of a page
// that scrolls 450 rows per pass, signatures, match and append until 40000 rows, then the PNG.
// Run once per process, since the peak (VmHWM) only ever grows.
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

#include "core/frame_match.hpp"
#include "core/limits.hpp"
#include "core/png_encoder.hpp"
#include "core/stitched_image.hpp"
#include "page_frames.hpp"

using namespace glimra;
using namespace glimra::core;

namespace {

double status_mb(const char* field) {
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind(field, 0) == 0) {
            return std::stod(line.substr(std::strlen(field))) / 1024.0;
        }
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const bool reserve = argc > 1 && std::string(argv[1]) == "--reserve";
    constexpr std::uint32_t w = 1920, h = 1000, step = 450;
    // A page of one screen's worth, repeated with a row number stamped in so that no two screens
    // are alike; frames are cut from it on the fly as a grab would deliver them.
    const RgbaImage screen = test::screenshot(w, 2 * h, 9);
    auto grab = [&](std::uint32_t top) {
        RgbaImage frame{w, h, std::vector<std::uint8_t>(std::size_t{w} * h * 4)};
        for (std::uint32_t y = 0; y < h; ++y) {
            const std::uint32_t page_row = top + y;
            std::memcpy(&frame.pixels[std::size_t{y} * w * 4],
                        &screen.pixels[std::size_t{page_row % screen.height} * w * 4], w * 4);
            const std::uint32_t stamp = page_row / screen.height;
            for (int bit = 0; bit < 16; ++bit) {  // a mark in the centre that makes rows unique
                std::uint8_t* p = &frame.pixels[(std::size_t{y} * w + w / 2 + bit) * 4];
                p[0] = p[1] = p[2] = (stamp >> bit & 1) ? 0 : 255;
            }
        }
        return frame;
    };
    const double base = status_mb("VmRSS:");
    StitchedImage image(grab(0));
    if (reserve) {
        image.reserve_height(scroll_height_limit + h);
    }
    FrameSignatures reference = compute_signatures(image.image());
    std::uint32_t top = 0, passes = 0, unmatched = 0;
    while (image.height() < scroll_height_limit) {
        top += step;
        const RgbaImage frame = grab(top);
        FrameSignatures next = compute_signatures(frame);
        const MatchOutcome outcome = match_frames(reference, next);
        ++passes;
        if (outcome.kind == MatchKind::Rows) {
            image.append(frame, outcome.offset);
            reference = std::move(next);
        } else {
            ++unmatched;
        }
    }
    const double stitched_peak = status_mb("VmHWM:");
    const RgbaImage result = std::move(image).finish();
    const auto png = encode_png_fast(result);
    const double final_peak = status_mb("VmHWM:");
    std::printf(
        "Capture to the height limit (%s): %u passes, %u unmatched, result %u x %u (%.0f MB)\n",
        reserve ? "buffer reserved up front" : "buffer grown as it goes", passes, unmatched,
        result.width, result.height, result.pixels.size() / 1e6);
    std::printf("  resident before the capture      %8.1f MB\n", base);
    std::printf("  peak after stitching             %8.1f MB\n", stitched_peak);
    std::printf("  peak after PNG encoding          %8.1f MB (PNG %.1f MB)\n", final_peak,
                png ? png->size() / 1e6 : 0.0);
    return 0;
}
