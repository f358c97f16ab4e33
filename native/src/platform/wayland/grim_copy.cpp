// SPDX-License-Identifier: MIT
#include <gio/gio.h>

#include <cstdint>
#include <span>
#include <string>
#include <utility>

#include "core/limits.hpp"
#include "core/ppm.hpp"
#include "platform/wayland/screen_copy.hpp"

namespace glimra::platform::wayland {

using core::CaptureError;

namespace {

// grim's PPM on its standard output, of `what` ("-o NAME" or "-g X,Y WxH"); its own message
// when it fails.
std::expected<core::RgbaImage, CaptureError> run_grim(const std::string& grim, const char* flag,
                                                      const std::string& what) {
    // No shell is involved, so `what` stays one argument even with the space in "2020,50 300x200".
    // The last "-" sends the picture to standard output.
    const char* argv[] = {grim.c_str(), "-t", "ppm", flag, what.c_str(), "-", nullptr};
    g_autoptr(GError) error = nullptr;
    g_autoptr(GSubprocess) process =
        g_subprocess_newv(argv,
                          static_cast<GSubprocessFlags>(G_SUBPROCESS_FLAGS_STDOUT_PIPE |
                                                        G_SUBPROCESS_FLAGS_STDERR_PIPE),
                          &error);
    if (!process) return std::unexpected(CaptureError::message(error->message));
    g_autoptr(GBytes) out = nullptr;
    g_autoptr(GBytes) err = nullptr;
    // Reads both pipes together until grim ends, so a full error pipe cannot stall it. Success
    // here only means the talk worked; the exit status is tested below.
    if (!g_subprocess_communicate(process, nullptr, nullptr, &out, &err, &error)) {
        return std::unexpected(CaptureError::message(error->message));
    }
    gsize size = 0;
    const auto* data = static_cast<const std::uint8_t*>(g_bytes_get_data(out, &size));
    if (!g_subprocess_get_successful(process)) {
        gsize err_size = 0;
        const auto* text = static_cast<const char*>(g_bytes_get_data(err, &err_size));
        // Empty output may come as a null pointer, which std::string must not be given.
        std::string said(text ? text : "", err_size);
        while (!said.empty() && (said.back() == '\n' || said.back() == ' ')) said.pop_back();
        return std::unexpected(
            CaptureError::message("the screen copy failed: " + (said.empty() ? "grim" : said)));
    }
    // The data still belongs to `out`, which lives until this function returns.
    auto image = core::decode_ppm(std::span(data, size), core::max_image_pixels);
    if (!image) return std::unexpected(CaptureError::message("the screen copy: " + image.error()));
    return std::move(*image);
}

// Starts a new grim process for each attempt and keeps nothing between copies but the program's
// path. A part of an output is asked for directly where scale allows, else cut from a copy of the
// whole.
class GrimCopy final : public ScreenCopy {
public:
    explicit GrimCopy(std::string path) : m_path(std::move(path)) {}

    std::expected<core::RgbaImage, CaptureError> copy(const OutputInfo& o, std::uint32_t left,
                                                      std::uint32_t top, std::uint32_t width,
                                                      std::uint32_t height) override {
        // The rectangle is in the output's own pixels, counted from its top left corner.
        const bool whole = left == 0 && top == 0 && width == o.width && height == o.height;
        // At scale 1 a layout rectangle is the output's pixels one for one: grim copies and
        // sends only the area (a scrolling capture's passes), not the whole output. At other
        // scales grim would resample a layout rectangle, so the whole output is cropped.
        if (!whole && std::int64_t{o.logical_width} == o.width &&
            std::int64_t{o.logical_height} == o.height) {
            // grim wants layout coordinates, so the output's position is added: an output at
            // 1920,0 with left 100, top 50 and 300 by 200 gives "2020,50 300x200". The sums are
            // 64-bit so that an output left of the origin stays negative: -1920 + 100 is -1820.
            const std::string geometry = std::to_string(std::int64_t{o.x} + left) + "," +
                                         std::to_string(std::int64_t{o.y} + top) + " " +
                                         std::to_string(width) + "x" + std::to_string(height);
            auto area = run_grim(m_path, "-g", geometry);
            if (!area) return area;
            // An area of another size is dropped and the whole output tried instead; a failed run
            // was already returned above.
            if (area->width == width && area->height == height) return area;
        }
        auto image = run_grim(m_path, "-o", o.name);
        if (!image) return image;
        // The rectangle was chosen for the size in `o`. With any other size crop would take the
        // wrong pixels or read past the end.
        if (image->width != o.width || image->height != o.height) {
            return std::unexpected(
                CaptureError::message("the screen copy changed size while it was taken"));
        }
        if (whole) return image;
        return crop(*image, left, top, width, height);
    }

private:
    std::string m_path;
};

}  // namespace

std::unique_ptr<ScreenCopy> grim_copy(std::string path) {
    return std::make_unique<GrimCopy>(std::move(path));
}

// Does not check bounds: the caller keeps x + width and y + height within the image.
core::RgbaImage crop(const core::RgbaImage& image, std::uint32_t x, std::uint32_t y,
                     std::uint32_t width, std::uint32_t height) {
    core::RgbaImage out{width, height, std::vector<std::uint8_t>(std::size_t{width} * height * 4)};
    for (std::uint32_t row = 0; row < height; ++row) {
        // Skips the full source rows above, then x pixels: with a 1920 wide image, x 100, y 50 and
        // row 2 the offset is (52 * 1920 + 100) * 4 = 399760 bytes.
        const auto* from = image.pixels.data() + (std::size_t{y + row} * image.width + x) * 4;
        std::copy(from, from + std::size_t{width} * 4,
                  out.pixels.data() + std::size_t{row} * width * 4);
    }
    return out;
}

}  // namespace glimra::platform::wayland
