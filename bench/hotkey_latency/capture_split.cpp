// SPDX-License-Identifier: MIT
// The native part of a capture, in process: the X11 backend's grab of the whole screen as the
// frozen frame (B,G,R,X rows in the shared segment the server wrote, reused from capture to
// capture as the program reuses it), and for comparison the older way, a grab to RGBA and its BMP
// encoding into fresh memory. Prints median and minimum.
//   bench_capture_split [--runs N]   (inside an X session; the screen shows bench's pattern
//                                     when run by session.sh, else whatever is there)
#include <gtk/gtk.h>

#include <cstdio>
#include <cstring>
#include <optional>
#include <span>
#include <vector>

#include "core/bmp.hpp"
#include "core/frame.hpp"
#include "hotkey_latency/stats.hpp"
#include "platform/x11/x11_platform.hpp"
#include "testkit/x11_shm_floor.hpp"
#include "x11kit/display.hpp"

using namespace glimra;
using bench::Clock;

namespace {

// `runs` timings in milliseconds of a bare whole-screen XShmGetImage, after one untimed call,
// on a connection of its own; nothing when MIT-SHM is not usable.
std::optional<std::vector<double>> time_shm_get_image(unsigned width, unsigned height, int runs) {
    auto connection = platform::x11::X11Connection::open();
    if (!connection) return std::nullopt;
    auto floor = testkit::ShmFloor::create(**connection, 0, 0, width, height);
    if (!floor) return std::nullopt;
    std::vector<double> out;
    for (int i = 0; i <= runs; ++i) {
        const auto t0 = Clock::now();
        if (!floor->grab()) return std::nullopt;
        if (i > 0) out.push_back(bench::ms_between(t0, Clock::now()));
    }
    return out;
}

void print_row(const char* what, const std::vector<double>& values) {
    const auto s = bench::summarise(values);
    if (!s) return;
    std::printf("  %-28s median %7.1f ms   min %7.1f ms   max %7.1f ms\n", what, s->median, s->min,
                s->max);
}

}  // namespace

int main(int argc, char** argv) {
    int runs = 10;
    if (argc == 3 && std::strcmp(argv[1], "--runs") == 0) runs = std::max(1, std::atoi(argv[2]));
    gtk_init(&argc, &argv);
    auto platform = platform::x11::X11Platform::open();
    if (!platform) {
        std::fprintf(stderr, "%s\n", platform.error().c_str());
        return 1;
    }
    platform::Screen& screen = (*platform)->services().screen;
    auto display = bench::open_display();
    if (!display) {
        std::fprintf(stderr, "%s\n", display.error().c_str());
        return 1;
    }
    const auto width = std::uint32_t(DisplayWidth(display->get(), DefaultScreen(display->get())));
    const auto height = std::uint32_t(DisplayHeight(display->get(), DefaultScreen(display->get())));
    auto shm_only = time_shm_get_image(width, height, runs);

    std::vector<double> grabs, bmps;
    double first_grab = 0;
    std::size_t bmp_size = 0;
    // As in the program, the previous capture stays stored until the new one replaces it, so
    // every grab and encoding writes into freshly allocated memory.
    core::RgbaImage stored_image;
    std::vector<std::uint8_t> stored_bmp;
    for (int i = 0; i <= runs; ++i) {
        const auto t0 = Clock::now();
        auto image = screen.grab_desktop(0, 0, width, height);
        const auto t1 = Clock::now();
        if (!image) {
            std::fprintf(stderr, "grab: %s\n", image.error().text().c_str());
            return 1;
        }
        auto bmp = core::encode_bmp(*image);
        const auto t2 = Clock::now();
        if (!bmp) {
            std::fprintf(stderr, "bmp: %s\n", bmp.error().c_str());
            return 1;
        }
        bmp_size = bmp->size();
        stored_bmp = std::move(*bmp);
        stored_image = std::move(*image);
        if (i == 0) {
            first_grab = bench::ms_between(t0, t1);  // includes making the shared segment
            continue;
        }
        grabs.push_back(bench::ms_between(t0, t1));
        bmps.push_back(bench::ms_between(t1, t2));
    }
    // The program's way: the frame is the shared segment the server wrote (a buffer of the
    // pool where MIT-SHM is not usable); the previous capture's frame goes before the next
    // grab, as the overlay's hide lets it go.
    core::BufferPool pool;
    core::BgrxFrame stored_frame;
    std::vector<double> frames;
    for (int i = 0; i <= runs; ++i) {
        stored_frame = {};
        const auto t0 = Clock::now();
        auto grabbed = screen.grab_frame(0, 0, width, height, pool);
        const auto t1 = Clock::now();
        if (!grabbed) {
            std::fprintf(stderr, "grab: %s\n", grabbed.error().text().c_str());
            return 1;
        }
        stored_frame = std::move(*grabbed);
        if (i > 0) frames.push_back(bench::ms_between(t0, t1));
    }

    std::printf("native capture steps at %ux%u, %d runs (BMP %.1f MB)\n", width, height, runs,
                double(bmp_size) / 1e6);
    print_row("grab the frozen frame", frames);
    std::printf("  %-28s %7.1f ms\n", "grab_desktop, first call", first_grab);
    print_row("older: grab_desktop (RGBA)", grabs);
    if (shm_only) print_row("of which XShmGetImage alone", *shm_only);
    print_row("older: encode_bmp", bmps);
    const auto g = bench::summarise(grabs);
    const auto b = bench::summarise(bmps);
    const auto f = bench::summarise(frames);
    std::printf(
        "RESULT size=%ux%u target=split grab_median=%.1f grab_min=%.1f bmp_median=%.1f "
        "bmp_min=%.1f grab_first=%.1f frame_median=%.1f frame_min=%.1f\n",
        width, height, g->median, g->min, b->median, b->min, first_grab, f->median, f->min);
    return 0;
}
