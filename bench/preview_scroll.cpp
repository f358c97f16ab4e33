// SPDX-License-Identifier: MIT
// The preview window's page with a 1920 x 30000 scrolling-capture result in real WebKitGTK:
// the time from "preview-reload" to the new image decoded and on screen, and the frames while
// the image area scrolls, fitted to the window and at actual size.
// Run it in an X session: scripts/xsession -- build/<dir>/bench/bench_preview_scroll
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include <webkit2/webkit2.h>

#include "core/app_state.hpp"
#include "core/image_protocol.hpp"
#include "core/png_encoder.hpp"
#include "shell/gtk/gtk_shell_testing.hpp"
#include "web_page.hpp"

namespace {

using bench::Json;
using bench::median;
using bench::run_js;
using bench::spin_until;

// Measures how the preview page copes with a very tall image. main builds and encodes a synthetic
// page, stores the PNG in the app state, and registers the handlers that serve it before the
// window opens. Once the first load has finished, scripts run inside the page through run_js do
// the timing with the page's own clock and return JSON, which is reduced to medians and
// percentiles here. The reload rounds come first, then three scroll runs that share one page and
// so inherit each other's zoom.
constexpr std::uint32_t result_width = 1920;
constexpr std::uint32_t result_height = 30000;

// A long page: white, with lines of dark "words" of pseudo-random lengths, so the PNG is about
// as hard to decode as a real one.
glimra::core::RgbaImage page_like(std::uint32_t width, std::uint32_t height) {
    // Every byte starts at 255, white and opaque; the drawing below changes only red, green and
    // blue, so alpha stays 255.
    glimra::core::RgbaImage image{width, height,
                                  std::vector<std::uint8_t>(std::size_t{width} * height * 4, 255)};
    // The fixed seed gives the same page, and so the same decoding work, on every run.
    std::uint32_t seed = 12345;
    std::vector<bool> ink(width);
    for (std::uint32_t y = 0; y < height; ++y) {
        // The words are chosen on the first row of each 24-row line and kept in ink for the rows
        // that follow.
        if (y % 24 == 0) {  // a new line of words
            std::uint32_t x = 40;
            std::fill(ink.begin(), ink.end(), false);
            // The longest word is 109 pixels, so leaving 120 keeps the writes to ink inside the
            // row.
            while (x + 120 < width) {
                seed = seed * 1664525u + 1013904223u;
                // The top byte of the seed picks a length from 20 to 109: a byte of 200 gives 20 +
                // 200 % 90 = 40 pixels.
                const std::uint32_t word = 20 + (seed >> 24) % 90;
                for (std::uint32_t i = x; i < x + word; ++i) ink[i] = true;
                x += word + 12;
            }
        }
        // Only rows 6 to 17 of each 24 carry ink, 12 rows of text with 12 white ones between.
        if (y % 24 < 6 || y % 24 > 17) continue;  // the space between lines
        std::uint8_t* row = &image.pixels[std::size_t{y} * width * 4];
        for (std::uint32_t x = 0; x < width; ++x) {
            if (!ink[x]) continue;
            // Red runs from 40 to 46 with the row and blue from 52 to 56 with the column, so a
            // word is not one flat colour that would compress too easily.
            row[x * 4] = static_cast<std::uint8_t>(40 + y % 7);
            row[x * 4 + 1] = 44;
            row[x * 4 + 2] = static_cast<std::uint8_t>(52 + x % 5);
        }
    }
    return image;
}

// From the event to the new image loaded, decoded and two frames later on screen.
constexpr const char* reload_script = R"(
    const shot = document.getElementById("shot");
    const rounds = [];
    for (let round = 0; round < 5; round++) {
        const t = performance.now();
        const loaded = new Promise((done, fail) => {
            shot.addEventListener("load", done, { once: true });
            shot.addEventListener("error", fail, { once: true });
        });
        window.__glimraDispatch("preview-reload", null);
        await loaded;
        const onload = performance.now() - t;
        await shot.decode();
        await new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r)));
        rounds.push([onload, performance.now() - t]);
    }
    return { rounds, meta: document.getElementById("meta").textContent };)";

// One scroll step per frame through the image area; the gaps between frames. `plain` puts a
// block of the image's size in its place: what scrolling costs without painting the image.
std::string scroll_script(bool fit, int step, bool plain) {
    // The arguments are spliced into the script as literals. It first undoes an earlier plain run,
    // so that the image is visible again when it is measured, then clicks the zoom button only if
    // the page is not already in the wanted mode. The two frames waited for after the jump to the
    // top keep that layout work out of the gaps. The loop stops at the bottom or after 600 frames,
    // which at 80 px a step is at most 48000 px.
    return std::string(R"(
    const area = document.getElementById("area");
    const shot = document.getElementById("shot");
    document.getElementById("plain")?.remove();
    shot.style.display = "";
    if ()") +
           (plain ? "true" : "false") + R"() {
        const block = document.createElement("div");
        block.id = "plain";
        const r = shot.getBoundingClientRect();
        block.style.cssText = `width:${r.width}px;height:${r.height}px;margin:0 auto;background:#fff`;
        shot.style.display = "none";
        shot.after(block);
    }
    const fitted = !area.classList.contains("actual");
    if (fitted !== )" +
           (fit ? "true" : "false") + R"() document.getElementById("zoom").click();
    area.scrollTop = 0;
    await new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r)));
    const gaps = [];
    let last = performance.now();
    const end = area.scrollHeight - area.clientHeight;
    while (area.scrollTop < end && gaps.length < 600) {
        area.scrollTop += )" +
           std::to_string(step) + R"(;
        await new Promise((r) => requestAnimationFrame(r));
        const now = performance.now();
        gaps.push(now - last);
        last = now;
    }
    return { gaps, height: area.scrollHeight };)";
}

void print_scroll(WebKitWebView* view, bool fit, int step, bool plain = false) {
    const auto result = run_js(view, scroll_script(fit, step, plain));
    // A failed run is reported and skipped, so the remaining scroll runs still take place.
    if (!result || !result->contains("gaps")) {
        std::printf("scroll (%s): failed\n", fit ? "fit" : "100%");
        return;
    }
    auto gaps = (*result)["gaps"].get<std::vector<double>>();
    std::vector<double> sorted = gaps;
    std::sort(sorted.begin(), sorted.end());
    // Takes the value at the truncated index: with 11 gaps, 0.95 * 10 = 9.5 picks index 9, the
    // tenth smallest. Content that does not need scrolling yields no gaps, and the empty check
    // keeps size() - 1 from wrapping.
    const auto at = [&](double q) {
        return sorted.empty() ? 0.0 : sorted[static_cast<std::size_t>(q * (sorted.size() - 1))];
    };
    // 50 ms is about three frames at 60 Hz.
    const auto stalls = std::count_if(gaps.begin(), gaps.end(), [](double g) { return g > 50.0; });
    std::printf(
        "scroll %-4s %s(%d px a frame, content %d px tall): frame gap median %.1f ms, p95 %.1f ms, "
        "max %.1f ms, %ld of %zu frames over 50 ms\n",
        fit ? "fit" : "100%", plain ? "plain block instead of the image " : "", step,
        (*result)["height"].get<int>(), median(gaps), at(0.95),
        sorted.empty() ? 0.0 : sorted.back(), static_cast<long>(stalls), gaps.size());
}

}  // namespace

int main(int argc, char** argv) {
    auto made = glimra::shell::gtk::testing::make_shell(argc, argv, {});
    if (!made) {
        std::fprintf(stderr, "%s\n", made.error().c_str());
        return 1;
    }
    glimra::shell::Shell& shell = **made;
    glimra::core::AppState state;
    const auto start = std::chrono::steady_clock::now();
    auto png = glimra::core::encode_png_fast(page_like(result_width, result_height));
    if (!png) {
        std::fprintf(stderr, "%s\n", png.error().c_str());
        return 1;
    }
    const double encode_ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    // The size is read before the next line moves the bytes out of png.
    const std::size_t png_size = png->size();
    // The result must be in the state before the window is created, because the page asks for the
    // image during its first load.
    state.scroll_result.set(glimra::core::share_bytes(std::move(*png)));
    (void)shell.set_scheme_handler(
        "glim", [&state](std::string_view path) { return glimra::core::serve_image(state, path); });
    // Every command the page sends gets a reply: a string for scroll_note, null for the others.
    shell.set_invoke_handler([](glimra::shell::Invocation call) {
        call.reply(call.command == "scroll_note" ? Json("") : Json(nullptr));
    });
    glimra::shell::WindowConfig preview;
    preview.label = "preview";
    preview.page = "preview.html";
    preview.title = "Scrolling capture (1920 x 30000)";
    preview.width = 900;
    preview.height = 760;
    // The window is created only if build succeeded, as || stops at the first failure.
    if (!shell.build({}) || !shell.create_window(preview)) {
        std::fprintf(stderr, "could not open the preview\n");
        return 1;
    }
    WebKitWebView* view = glimra::shell::gtk::testing::view_of(shell, "preview");
    // The page's own first load, which also warms the decoder.
    const bool shown = spin_until(
        [&] {
            // The script runs only once the page has finished loading. An image that failed to
            // load also counts as complete, so naturalWidth must be above 0 as well.
            return !webkit_web_view_is_loading(view) &&
                   run_js(view,
                          "const s = document.getElementById('shot');"
                          " return s.complete && s.naturalWidth > 0;") == Json(true);
        },
        std::chrono::seconds(60));
    if (!shown) {
        std::fprintf(stderr, "the first image did not load\n");
        return 1;
    }
    std::printf("result %ux%u, PNG %.1f MB (encoded in %.0f ms), window 900x760\n", result_width,
                result_height, static_cast<double>(png_size) / (1024.0 * 1024.0), encode_ms);

    const auto reload = run_js(view, reload_script);
    // An image error rejects the script's promise, so no rounds come back and the run ends here.
    if (!reload || !reload->contains("rounds")) {
        std::printf("preview-reload: failed\n");
        return 1;
    }
    // Both times of a round count from the dispatch of the event, so on_screen includes onload.
    std::vector<double> onload, on_screen;
    for (const auto& round : (*reload)["rounds"]) {
        onload.push_back(round[0].get<double>());
        on_screen.push_back(round[1].get<double>());
    }
    std::printf(
        "preview-reload -> onload %.0f ms, -> decoded and on screen %.0f ms (median of %zu; meta "
        "\"%s\")\n",
        median(onload), median(on_screen), onload.size(),
        (*reload)["meta"].get<std::string>().c_str());
    print_scroll(view, true, 40);
    print_scroll(view, false, 80);
    // The script sizes the plain block from the image before it touches the zoom, so this run
    // depends on the one above having left the page at actual size. Comparing the two shows what
    // painting the image adds.
    print_scroll(view, false, 80, true);
    return 0;
}
