// SPDX-License-Identifier: MIT
#include "rendered_document.hpp"

#include <cairo.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace glimra::bench {

namespace {

// Draws a tall text page on a cairo surface and copies it into an RGBA image. text_lines supplies
// the source lines, which rendered_document cycles through paragraph by paragraph until the
// baseline y passes the bottom edge. The blank lines matter as much as the text, since they end
// the paragraphs.
std::vector<std::string> text_lines() {
    std::vector<std::string> lines;
    std::ifstream in("/usr/share/common-licenses/GPL-3");
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    if (lines.empty()) {
        lines = {"The quick brown fox jumps over the lazy dog, 0123456789.",
                 "Pack my box with five dozen liquor jugs; sphinx of black quartz, judge my vow.",
                 ""};
    }
    return lines;
}

// Cairo objects must be released by their own destroy calls, which these deleters let unique_ptr
// make.
struct SurfaceDeleter {
    void operator()(cairo_surface_t* s) const { cairo_surface_destroy(s); }
};
struct CairoDeleter {
    void operator()(cairo_t* c) const { cairo_destroy(c); }
};

}  // namespace

core::RgbaImage rendered_document(std::uint32_t width, std::uint32_t height) {
    std::unique_ptr<cairo_surface_t, SurfaceDeleter> surface(cairo_image_surface_create(
        CAIRO_FORMAT_RGB24, static_cast<int>(width), static_cast<int>(height)));
    std::unique_ptr<cairo_t, CairoDeleter> cr(cairo_create(surface.get()));
    cairo_set_source_rgb(cr.get(), 1, 1, 1);
    cairo_paint(cr.get());
    // At a width of 1920 the sidebar takes 240 pixels, so body text starts at x = 280 and code at
    // 296.
    const double sidebar = width / 8.0;
    cairo_set_source_rgb(cr.get(), 0.94, 0.94, 0.953);
    cairo_rectangle(cr.get(), 0, 0, sidebar, height);
    cairo_fill(cr.get());

    const std::vector<std::string> lines = text_lines();
    std::size_t next = 0, paragraph = 0;
    double y = 30;
    while (y < height) {
        // The count is raised before the test, so paragraphs 4, 8, 12 and so on are code.
        const bool code = ++paragraph % 4 == 0;
        const double line_height = code ? 19 : 22;
        std::vector<std::string> block;
        // A block ends at 30 lines or at an empty line. The break skips the loop's own ++next, so
        // the empty line is stepped over by hand; otherwise the next block would meet it again and
        // the text would never advance.
        for (; block.size() < 30; ++next) {  // one paragraph: up to the next empty line
            const std::string& line = lines[next % lines.size()];
            if (line.empty()) {
                ++next;
                break;
            }
            block.push_back(line);
        }
        // The background goes down before the text it lies under. As y is a baseline, the box
        // starts 16 above it; ten code lines make it 19 * 10 + 16 = 206 high.
        if (code) {
            cairo_set_source_rgb(cr.get(), 0.965, 0.973, 0.98);
            cairo_rectangle(cr.get(), sidebar + 40, y - 16, width - sidebar - 80,
                            line_height * block.size() + 16);
            cairo_fill(cr.get());
        }
        cairo_select_font_face(cr.get(), code ? "DejaVu Sans Mono" : "DejaVu Sans",
                               CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
        cairo_set_font_size(cr.get(), code ? 14 : 16);
        cairo_set_source_rgb(cr.get(), 0.125, 0.129, 0.141);
        for (const std::string& line : block) {
            cairo_move_to(cr.get(), sidebar + (code ? 56 : 40), y);
            cairo_show_text(cr.get(), line.c_str());
            y += line_height;
        }
        // This gap is added even for an empty block, so y grows on every pass and the outer loop
        // ends.
        y += code ? 40 : 14;
    }
    // Pending drawing must reach the surface's memory before the pixels are read directly.
    cairo_surface_flush(surface.get());

    // Cairo's RGB24 is one native-endian 32-bit word per pixel: 0x00RRGGBB.
    core::RgbaImage image{width, height,
                          std::vector<std::uint8_t>(std::size_t{width} * height * 4)};
    const unsigned char* data = cairo_image_surface_get_data(surface.get());
    // Cairo may pad its rows, so source rows are found by stride while the output is packed at
    // width * 4.
    const int stride = cairo_image_surface_get_stride(surface.get());
    for (std::uint32_t row = 0; row < height; ++row) {
        const auto* src = reinterpret_cast<const std::uint32_t*>(data + std::size_t(row) * stride);
        std::uint8_t* dst = &image.pixels[std::size_t{row} * width * 4];
        for (std::uint32_t x = 0; x < width; ++x) {
            // The casts keep the low 8 bits after each shift: 0x00204060 becomes 32, 64, 96. The
            // unused top byte is ignored and alpha is set to 255.
            dst[4 * x] = static_cast<std::uint8_t>(src[x] >> 16);
            dst[4 * x + 1] = static_cast<std::uint8_t>(src[x] >> 8);
            dst[4 * x + 2] = static_cast<std::uint8_t>(src[x]);
            dst[4 * x + 3] = 255;
        }
    }
    return image;
}

}  // namespace glimra::bench
