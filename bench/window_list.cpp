// SPDX-License-Identifier: MIT
// What the window list adds to a capture: list_windows on the running X server, as the capture
// takes it after each grab, median and 95th percentile over many calls.
//   scripts/xsession -- build/<dir>/bench/bench_window_list [calls]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "platform/x11/x11_window_list.hpp"

int main(int argc, char** argv) {
    const int calls = argc > 1 ? std::atoi(argv[1]) : 500;
    auto connection = glimra::platform::x11::X11Connection::open();
    if (!connection) {
        std::fprintf(stderr, "%s\n", connection.error().c_str());
        return 1;
    }
    std::vector<double> us;
    std::size_t windows = 0;
    for (int i = 0; i < calls; ++i) {
        const auto start = std::chrono::steady_clock::now();
        windows = glimra::platform::x11::list_windows(**connection).size();
        us.push_back(
            std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start)
                .count());
    }
    std::sort(us.begin(), us.end());
    std::printf("window list: %zu windows, median %.0f us, p95 %.0f us over %d calls\n", windows,
                us[us.size() / 2], us[us.size() * 95 / 100], calls);
    return 0;
}
