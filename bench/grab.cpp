// SPDX-License-Identifier: MIT
// Whole-monitor grab against the physical floor of this machine: a bare XShmGetImage of the
// same rectangle plus one memcpy into a buffer that is already mapped. Prints both side by side.
//   scripts/xsession --size 3840x2160 -- build/.../bench/bench_grab [runs]
#include <X11/Xlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <numeric>
#include <optional>
#include <vector>

#include "platform/platform.hpp"
#include "platform/x11/x11_connection.hpp"
#include "platform/x11/x11_screen.hpp"
#include "testkit/x11_shm_floor.hpp"

namespace {

using namespace glimra;
using Clock = std::chrono::steady_clock;

// Times three ways of reading one monitor's pixels and prints the median, mean and best of each,
// then the ratio of the shared-memory grab to the floor. The two screens under test share one X
// connection, while the floor has its own. After a warm-up the floor and the shared-memory grab
// take turns, and the copy-only grab runs afterwards. Each grab adds a byte of its result to one
// sum that main reads at the end.
struct Figures {
    double median = 0, mean = 0, best = 0;
};

// Needs at least one value, since it reads the middle and the front unchecked. With an even count
// the median is the upper of the two middle values: for 40 runs it is index 20, the 21st smallest.
Figures figures(std::vector<double> ms) {
    std::sort(ms.begin(), ms.end());
    return {ms[ms.size() / 2], std::accumulate(ms.begin(), ms.end(), 0.0) / ms.size(), ms.front()};
}

double time_ms(const std::function<void()>& run) {
    const auto start = Clock::now();
    run();
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// The floor: the bare XShmGetImage on a connection of its own, then one memcpy into a buffer
// that is already mapped.
class BareShmGrab {
public:
    // The floor was made on this connection before both were handed over. Moving the unique_ptr
    // leaves the connection object where it is, so the floor's use of it stays good.
    BareShmGrab(testkit::ShmFloor floor, std::unique_ptr<platform::x11::X11Connection> connection)
        : m_connection(std::move(connection)), m_floor(std::move(floor)) {
        const XImage& image = m_floor->image();
        // Sized by bytes_per_line rather than by width, so any padding at the row ends is part of
        // the buffer and of the memcpy in run.
        m_out.assign(std::size_t(image.bytes_per_line) * image.height, 0);  // no page faults
    }
    void run() {
        // A failed grab ends the program, so its time never enters the figures.
        if (auto grabbed = m_floor->grab(); !grabbed) {
            std::fprintf(stderr, "bench_grab: floor: %s\n", grabbed.error().c_str());
            std::exit(1);
        }
        std::memcpy(m_out.data(), m_floor->image().data, m_out.size());
    }
    unsigned char sample() const { return m_out[m_out.size() / 2]; }

private:
    std::unique_ptr<platform::x11::X11Connection> m_connection;
    std::optional<testkit::ShmFloor> m_floor;  // goes before its connection
    std::vector<unsigned char> m_out;
};

void print(const char* what, const Figures& f) {
    std::printf("  %-34s %8.2f %8.2f %8.2f\n", what, f.median, f.mean, f.best);
}

}  // namespace

int main(int argc, char** argv) {
    // Text that is not a number reads as 0 and is raised to 1, so figures gets at least one
    // sample.
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 40;
    auto connection = platform::x11::X11Connection::open();
    if (!connection) {
        std::fprintf(stderr, "bench_grab: %s\n", connection.error().c_str());
        return 1;
    }
    platform::x11::X11Screen screen(**connection);
    platform::x11::X11Screen copy_screen(**connection,
                                         platform::x11::X11Screen::Transfer::CopyOnly);
    const auto monitor = screen.monitor_at(0, 0).value();
    const core::Rect rect = platform::monitor_geometry(screen, monitor).value();
    auto floor_connection = platform::x11::X11Connection::open();
    if (!floor_connection) {
        std::fprintf(stderr, "bench_grab: %s\n", floor_connection.error().c_str());
        return 1;
    }
    // The same rectangle as the monitor under test, so both sides move the same area.
    auto made =
        testkit::ShmFloor::create(**floor_connection, rect.x, rect.y, rect.width, rect.height);
    if (!made) {
        std::fprintf(stderr, "bench_grab: %s\n", made.error().c_str());
        return 1;
    }
    BareShmGrab floor(std::move(*made), std::move(*floor_connection));

    // Unsigned, so the sum may wrap over many runs without undefined behaviour.
    unsigned sink = 0;
    auto grab = [&] { sink += platform::grab_monitor(screen, monitor).value().pixels[4]; };
    auto grab_copy = [&] {
        sink += platform::grab_monitor(copy_screen, monitor).value().pixels[4];
    };
    auto bare = [&] {
        floor.run();
        sink += floor.sample();
    };
    for (int i = 0; i < 3; ++i) {
        grab();
        bare();
    }  // segments made, memory mapped

    // Interleaved, so both see the same machine load.
    std::vector<double> ours, base, copied;
    for (int i = 0; i < runs; ++i) {
        base.push_back(time_ms(bare));
        ours.push_back(time_ms(grab));
    }
    // A quarter of the runs but at least three: 40 runs give 10, 8 runs give 3.
    for (int i = 0; i < std::max(3, runs / 4); ++i) copied.push_back(time_ms(grab_copy));

    const Figures f_base = figures(base), f_ours = figures(ours), f_copy = figures(copied);
    std::printf("Whole-monitor grab, %u x %u pixels, %d runs (ms)\n", rect.width, rect.height,
                runs);
    std::printf("  %-34s %8s %8s %8s\n", "", "median", "mean", "best");
    print("floor: XShmGetImage + memcpy", f_base);
    print("glimra grab_monitor (MIT-SHM)", f_ours);
    print("glimra grab_monitor (XGetImage)", f_copy);
    // Medians of 6 ms and 4 ms print as 1.50x. The goal is printed only; missing it does not
    // change the exit code.
    std::printf("  ratio to the floor (median): %.2fx   goal: within 1.5x\n",
                f_ours.median / f_base.median);
    // Using the sum here gives the grabbed bytes an effect outside the timed calls, so the reads
    // cannot be dropped as unused.
    return sink == 0xFFFFFFFF ? 2 : 0;
}
