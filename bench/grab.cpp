// Whole-monitor grab against the physical floor of this machine: a bare XShmGetImage of the
// same rectangle plus one memcpy into a buffer that is already mapped. Prints both side by side.
//   scripts/xsession --size 3840x2160 -- build/.../bench/bench_grab [runs]
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <numeric>
#include <vector>

#include "platform/platform.hpp"
#include "platform/x11/x11_connection.hpp"
#include "platform/x11/x11_screen.hpp"

namespace {

using namespace glimra;
using Clock = std::chrono::steady_clock;

struct Figures {
    double median = 0, mean = 0, best = 0;
};

Figures figures(std::vector<double> ms) {
    std::sort(ms.begin(), ms.end());
    return {ms[ms.size() / 2], std::accumulate(ms.begin(), ms.end(), 0.0) / ms.size(), ms.front()};
}

double time_ms(const std::function<void()>& run) {
    const auto start = Clock::now();
    run();
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// The floor, written as plainly as possible on a connection of its own.
class BareShmGrab {
public:
    BareShmGrab(int x, int y, unsigned width, unsigned height)
        : m_display(XOpenDisplay(nullptr)), m_x(x), m_y(y) {
        const int screen = DefaultScreen(m_display);
        m_image = XShmCreateImage(m_display, DefaultVisual(m_display, screen),
                                  DefaultDepth(m_display, screen), ZPixmap, nullptr, &m_info, width,
                                  height);
        const std::size_t size = std::size_t(m_image->bytes_per_line) * height;
        m_info.shmid = shmget(IPC_PRIVATE, size, IPC_CREAT | 0600);
        m_info.shmaddr = m_image->data = static_cast<char*>(shmat(m_info.shmid, nullptr, 0));
        m_info.readOnly = False;
        XShmAttach(m_display, &m_info);
        XSync(m_display, False);
        shmctl(m_info.shmid, IPC_RMID, nullptr);
        m_out.assign(size, 0);  // mapped and warm: no page faults in the timed part
    }
    ~BareShmGrab() {
        XShmDetach(m_display, &m_info);
        XSync(m_display, False);
        shmdt(m_info.shmaddr);
        m_image->data = nullptr;
        XDestroyImage(m_image);
        XCloseDisplay(m_display);
    }
    void run() {
        XShmGetImage(m_display, DefaultRootWindow(m_display), m_image, m_x, m_y, AllPlanes);
        std::memcpy(m_out.data(), m_image->data, m_out.size());
    }
    unsigned char sample() const { return m_out[m_out.size() / 2]; }

private:
    Display* m_display;
    int m_x, m_y;
    XImage* m_image = nullptr;
    XShmSegmentInfo m_info{};
    std::vector<unsigned char> m_out;
};

void print(const char* what, const Figures& f) {
    std::printf("  %-34s %8.2f %8.2f %8.2f\n", what, f.median, f.mean, f.best);
}

}  // namespace

int main(int argc, char** argv) {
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
    BareShmGrab floor(rect.x, rect.y, rect.width, rect.height);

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
    for (int i = 0; i < std::max(3, runs / 4); ++i) copied.push_back(time_ms(grab_copy));

    const Figures f_base = figures(base), f_ours = figures(ours), f_copy = figures(copied);
    std::printf("Whole-monitor grab, %u x %u pixels, %d runs (ms)\n", rect.width, rect.height,
                runs);
    std::printf("  %-34s %8s %8s %8s\n", "", "median", "mean", "best");
    print("floor: XShmGetImage + memcpy", f_base);
    print("glimra grab_monitor (MIT-SHM)", f_ours);
    print("glimra grab_monitor (XGetImage)", f_copy);
    std::printf("  ratio to the floor (median): %.2fx   goal: within 1.5x\n",
                f_ours.median / f_base.median);
    return sink == 0xFFFFFFFF ? 2 : 0;
}
