// SPDX-License-Identifier: MIT
// Peak memory of one whole scrolling capture that reaches the height limit, run by the app as
// the command runs it: the fake desktop shows a 1920-wide page in a 1920 x 1000 area that the
// wheel scrolls, on the virtual clock; the engine stitches to 40000 rows, then the PNG is made
// and stored. The page itself is resident from the start, so the capture's own cost is the
// peak (VmHWM) minus what was resident before the command. One capture per process.
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

#include "app/run.hpp"
#include "page_frames.hpp"
#include "platform/fake/fake_platform.hpp"
#include "shell/headless/headless_shell.hpp"

using namespace glimra;

namespace {

double status_mb(const char* field) {
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind(field, 0) == 0) return std::stod(line.substr(std::strlen(field))) / 1024.0;
    }
    return 0;
}

// A long document: one screenshot-like screen repeated, each repeat stamped so none match.
core::RgbaImage long_page(std::uint32_t w, std::uint32_t h) {
    const core::RgbaImage screen = test::screenshot(w, 2000, 9);
    core::RgbaImage page{w, h, std::vector<std::uint8_t>(std::size_t{w} * h * 4)};
    for (std::uint32_t y = 0; y < h; ++y) {
        auto* row = &page.pixels[std::size_t{y} * w * 4];
        std::memcpy(row, &screen.pixels[std::size_t{y % screen.height} * w * 4], w * 4);
        const std::uint32_t stamp = y / screen.height;
        for (int bit = 0; bit < 16; ++bit) {
            std::uint8_t* p = row + (w / 2 + bit) * 4;
            p[0] = p[1] = p[2] = (stamp >> bit & 1) ? 0 : 255;
        }
    }
    return page;
}

}  // namespace

int main() {
    constexpr std::uint32_t w = 1920, area_h = 1000, page_h = 42000;
    platform::fake::FakePlatform fake;
    shell::headless::HeadlessShell shell;
    fake.screen.set_monitors({{{0, 0, w, 1080}, 1.0f}});
    fake.screen.set_desktop(core::RgbaImage{w, 1080, std::vector<std::uint8_t>(w * 1080 * 4)}, 0,
                            0);
    fake.desktop.app_data = "/tmp/glimra-bench-scroll-memory";
    platform::fake::ScrollPageConfig page;
    page.content = long_page(w, page_h);
    page.view = {0, 40, w, area_h};
    page.obeys_wheel = true;
    page.rows_per_notch = 45;
    fake.show_scroll_page(std::move(page));
    auto app = app::start(shell, fake.services());
    if (!app) {
        std::fprintf(stderr, "%s\n", app.error().c_str());
        return 1;
    }
    fake.input.pointer = std::pair{10.0, 10.0};
    (*app)->state.frozen_capture.set(core::FrozenCapture{{}, 0, 0, w, 1080, 1.0f});

    const double before = status_mb("VmRSS:");
    const auto start = std::chrono::steady_clock::now();
    auto answer = shell.invoke("start_scroll_capture",
                               core::Json{{"x", 0u}, {"y", 40u}, {"width", w}, {"height", area_h}});
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const double peak = status_mb("VmHWM:");
    shell.wait_background_idle();
    if (!answer) {
        std::fprintf(stderr, "capture failed: %s\n", answer.error().c_str());
        return 1;
    }
    const auto png = (*app)->state.scroll_result.get();
    std::printf("Scrolling capture to the height limit, %u x %u area, through the app:\n", w,
                area_h);
    std::printf("  wall time (virtual clock)        %8.2f s, %lld ms of waits skipped\n", seconds,
                static_cast<long long>(fake.clock.slept().count()));
    std::printf("  resident before the command      %8.1f MB (the fake page: %.1f MB)\n", before,
                double(w) * page_h * 4 / (1024 * 1024));
    std::printf("  peak during the capture          %8.1f MB\n", peak);
    std::printf("  the capture's own peak           %8.1f MB (PNG %.1f MB stored)\n", peak - before,
                png ? png->size() / (1024.0 * 1024.0) : 0.0);
    return 0;
}
