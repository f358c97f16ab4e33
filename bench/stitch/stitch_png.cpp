// SPDX-License-Identifier: MIT
// PNG encoding of a tall screenshot-like image (1920 x 20000): the fast encoder against libpng
// with its defaults (zlib level 6, adaptive filters) and the encoder the program had before,
// time and size, each result decoded back and compared.
#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/png.hpp"
#include "core/png_encoder.hpp"
#include "page_frames.hpp"
#include "rendered_document.hpp"
#include "timing.hpp"

using namespace glimra;
using namespace glimra::core;

namespace {

void append_bytes(png_structp png, png_bytep data, png_size_t len) {
    auto* out = static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + len);
}

// libpng as an application that sets nothing but the image would use it; for an opaque image it
// writes RGB, like the fast encoder, so both compress the same bytes.
std::vector<std::uint8_t> libpng_defaults(const RgbaImage& image, bool opaque) {
    std::vector<std::uint8_t> out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return {};
    }
    png_set_write_fn(png, &out, append_bytes, nullptr);
    png_set_IHDR(png, info, image.width, image.height, 8,
                 opaque ? PNG_COLOR_TYPE_RGB : PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    if (opaque) {
        png_set_filler(png, 0, PNG_FILLER_AFTER);  // rows come as RGBA; the alpha byte is dropped
    }
    for (std::uint32_t y = 0; y < image.height; ++y) {
        png_write_row(png, image.pixels.data() + std::size_t{y} * image.width * 4);
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

bool same_pixels(const std::vector<std::uint8_t>& png, const RgbaImage& image) {
    const auto back = decode_png(png);
    return back && back->pixels == image.pixels;
}

void run(const char* what, const RgbaImage& image, int runs) {
    const bool opaque = is_opaque(image);
    std::printf("%s, %u x %u, %s (%.0f MB of RGBA)\n", what, image.width, image.height,
                opaque ? "opaque" : "with alpha", image.pixels.size() / 1e6);
    std::vector<std::uint8_t> reference, fast, spng;
    const auto t_ref = bench::time_runs(runs, [&] { reference = libpng_defaults(image, opaque); });
    const auto t_fast = bench::time_runs(runs, [&] { fast = encode_png_fast(image).value(); });
    const auto t_spng = bench::time_runs(runs, [&] { spng = encode_png(image).value(); });
    auto row = [&](const char* name, bench::Timing t, const std::vector<std::uint8_t>& bytes) {
        std::printf(
            "  %-36s %7.0f ms median %7.0f min %7.0f cpu  %9zu bytes  %5.2fx time  "
            "%5.3fx size  %s\n",
            name, t.median_ms, t.min_ms, t.cpu_ms, bytes.size(), t.median_ms / t_ref.median_ms,
            double(bytes.size()) / double(reference.size()),
            same_pixels(bytes, image) ? "decodes exact" : "DECODES DIFFERENTLY");
    };
    row("libpng defaults", t_ref, reference);
    row("encode_png_fast (zlib 6 in strips)", t_fast, fast);
    row("encode_png (libspng defaults, RGBA)", t_spng, spng);
    std::printf("  speed-up of encode_png_fast over libpng: %.2fx (min %.2fx)\n\n",
                t_ref.median_ms / t_fast.median_ms, t_ref.min_ms / t_fast.min_ms);
}

}  // namespace

int main(int argc, char** argv) {
    const int runs = argc > 1 ? std::atoi(argv[1]) : 3;
    run("Document drawn by cairo (real fonts)", bench::rendered_document(1920, 20000), runs);
    run("Screenshot-like page (synthetic glyphs, pictures)", test::screenshot(1920, 20000, 1),
        runs);
    RgbaImage translucent = test::screenshot(1920, 4000, 2);
    for (std::size_t i = 3; i < translucent.pixels.size(); i += 4 * 97) {
        translucent.pixels[i] = 200;
    }
    run("Screenshot-like page", translucent, runs);
    return 0;
}
