// SPDX-License-Identifier: MIT
// The page bridge of the GTK shell, measured with a real WebKitGTK page: raw-body calls (MB/s)
// and the time from asking for the frozen image of a 3840 x 2160 capture to having it loaded
// and drawn. Run it in an X session: scripts/xsession -- build/<dir>/bench/bench_bridge_throughput
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <webkit2/webkit2.h>

#include "core/app_state.hpp"
#include "core/bmp.hpp"
#include "core/image_protocol.hpp"
#include "shell/gtk/gtk_shell_testing.hpp"
#include "web_page.hpp"

namespace {

using bench::median;
using bench::run_js;
using bench::spin_until;
using glimra::core::Json;

// The script runs inside the page and awaits each call, so a sample covers the trip to the invoke
// handler and back. One untimed call goes first, then the median of seven rounds keeps a single
// slow round from moving the result.
void print_raw_throughput(WebKitWebView* view) {
    for (const int megabytes : {8, 32}) {
        // The size is spliced into the script as a number. One store every 4096 bytes touches the
        // whole buffer before the first call, so that cost stays out of the timed rounds.
        const std::string js = "const n = " + std::to_string(megabytes) +
                               " * 1024 * 1024; const bytes = new Uint8Array(n);"
                               " for (let i = 0; i < n; i += 4096) bytes[i] = i & 255;"
                               " await glimra.invoke('copy_image', bytes);"  // warm-up
                               " const times = [];"
                               " for (let round = 0; round < 7; round++) {"
                               "   const t = performance.now();"
                               "   await glimra.invoke('copy_image', bytes);"
                               "   times.push(performance.now() - t);"
                               " }"
                               " return times;";
        auto times = run_js(view, js);
        // A size whose script fails is reported and skipped; the next size still runs.
        if (!times || !times->is_array()) {
            std::printf("raw body %d MB: failed\n", megabytes);
            continue;
        }
        // Megabytes here are 1024 * 1024 bytes, as in the script. A median of 20 ms for 8 MB gives
        // 8 / 0.020 = 400 MB/s.
        const double ms = median(times->get<std::vector<double>>());
        std::printf("raw body %2d MB: median round trip %7.1f ms, %7.1f MB/s (7 rounds)\n",
                    megabytes, ms, megabytes / (ms / 1000.0));
    }
    // One call takes less than the page clock's millisecond step: time them in a row.
    auto json = run_js(view,
                       "const t = performance.now();"
                       " for (let i = 0; i < 500; i++) await glimra.invoke('hud_text', { n: i });"
                       " return performance.now() - t;");
    // The script returns the total for 500 calls, each awaited before the next, so 150 ms in all
    // prints as 0.300 ms a call. Without a number nothing is printed.
    if (json && json->is_number()) {
        std::printf("JSON call: mean round trip %.3f ms (500 calls in a row)\n",
                    json->get<double>() / 500.0);
    }
}

// Fills an opaque RGBA image with a pattern that changes from pixel to pixel. Widening the width
// to size_t first keeps the byte count out of 32-bit arithmetic; 3840 x 2160 needs 33,177,600
// bytes.
glimra::core::RgbaImage capture_sized_image(std::uint32_t width, std::uint32_t height) {
    glimra::core::RgbaImage image{width, height, {}};
    image.pixels.resize(std::size_t{width} * height * 4);
    for (std::size_t i = 0; i < image.pixels.size(); i += 4) {
        const std::size_t p = i / 4;
        // Each value keeps only its low 8 bits. At width 3840, pixel 3841 is column 1 of row 1, so
        // it gets red 1, green 1 and blue 26887 mod 256 = 7.
        image.pixels[i] = static_cast<std::uint8_t>(p % width);
        image.pixels[i + 1] = static_cast<std::uint8_t>(p / width);
        image.pixels[i + 2] = static_cast<std::uint8_t>(p * 7);
        image.pixels[i + 3] = 255;
    }
    return image;
}

// Each round loads a fresh Image from a URL with a changing query, so an earlier load cannot
// answer it. The anonymous cross-origin mode lets the canvas be read back, and reading one pixel
// makes the draw finish before the clock is read. Both times in a row start at the same moment, so
// the draw time includes the load.
void print_frozen_image_times(WebKitWebView* view, std::size_t bmp_size) {
    auto times =
        run_js(view,
               "const rows = [];"
               " for (let round = 0; round < 6; round++) {"
               "   const img = new Image();"
               "   img.crossOrigin = 'anonymous';"
               "   const t = performance.now();"
               "   await new Promise((done, fail) => { img.onload = done; img.onerror = fail;"
               "     img.src = glimra.schemeUrl('frozen?t=' + Date.now() + round, 'glim'); });"
               "   const loaded = performance.now() - t;"
               "   const canvas = document.createElement('canvas');"
               "   canvas.width = img.naturalWidth; canvas.height = img.naturalHeight;"
               "   const g = canvas.getContext('2d', { willReadFrequently: true });"
               "   g.drawImage(img, 0, 0);"
               "   g.getImageData(0, 0, 1, 1);"
               "   rows.push([loaded, performance.now() - t]);"
               " }"
               " return rows;");
    if (!times || !times->is_array() || times->empty()) {
        std::printf("frozen image: failed\n");
        return;
    }
    // Row 0 is left out of the medians and printed separately, which leaves five samples.
    std::vector<double> loaded, drawn;
    for (std::size_t i = 1; i < times->size(); ++i) {  // the first round warms up
        loaded.push_back((*times)[i][0].get<double>());
        drawn.push_back((*times)[i][1].get<double>());
    }
    std::printf(
        "frozen 3840x2160 BMP (%.1f MB): request to onload %.1f ms, to first canvas draw "
        "%.1f ms (median of %zu, first round %.1f / %.1f ms)\n",
        static_cast<double>(bmp_size) / (1024.0 * 1024.0), median(loaded), median(drawn),
        loaded.size(), (*times)[0][0].get<double>(), (*times)[0][1].get<double>());
}

}  // namespace

int main(int argc, char** argv) {
    glimra::shell::gtk::testing::Options options;
    options.pages = {{"bench.html", "<!doctype html><html><body></body></html>"}};
    auto made = glimra::shell::gtk::testing::make_shell(argc, argv, std::move(options));
    if (!made) {
        std::fprintf(stderr, "%s\n", made.error().c_str());
        return 1;
    }
    glimra::shell::Shell& shell = **made;
    glimra::core::AppState state;
    // Both handlers are installed before the window is created, so the page finds them in place.
    // The image handler reads the state by reference at each request, which lets the image be set
    // later.
    shell.set_scheme_handler(
        "glim", [&state](std::string_view path) { return glimra::core::serve_image(state, path); });
    // Whatever the command, the answer is only the size of a raw body, or 0 for any other body, so
    // the figures hold the cost of the bridge and not of real work.
    shell.set_invoke_handler([](glimra::shell::Invocation call) {
        const auto* bytes = std::get_if<std::vector<std::uint8_t>>(&call.body);
        call.reply(Json(bytes ? bytes->size() : 0));
    });
    if (!shell.build({}) ||
        !shell.create_window(
            {.label = "bench", .page = "bench.html", .title = "bench", .visible = false})) {
        std::fprintf(stderr, "could not open the page\n");
        return 1;
    }
    WebKitWebView* view = glimra::shell::gtk::testing::view_of(shell, "bench");
    // Loading is asynchronous, and the scripts need the finished page; the wait gives up after 30
    // seconds.
    if (!spin_until([&] { return !webkit_web_view_is_loading(view); }, std::chrono::seconds(30))) {
        std::fprintf(stderr, "the page did not load\n");
        return 1;
    }
    print_raw_throughput(view);

    auto bmp = glimra::core::encode_bmp(capture_sized_image(3840, 2160));
    if (!bmp) {
        std::fprintf(stderr, "%s\n", bmp.error().c_str());
        return 1;
    }
    // The size is taken before the bytes are moved into the state, because the moved-from buffer
    // no longer tells it.
    const std::size_t bmp_size = bmp->size();
    state.frozen_image_bytes.set(glimra::core::share_bytes(std::move(*bmp)));
    print_frozen_image_times(view, bmp_size);
    return 0;
}
