// SPDX-License-Identifier: MIT
// The clipboard image on the real X server, read back by another program (xclip) as a paste
// into another application would.
#include <gtest/gtest.h>

#include <filesystem>
#include <future>
#include <sstream>
#include <thread>

#include "core/png.hpp"
#include "desktop_test_support.hpp"
#include "platform/x11/x11_desktop.hpp"

namespace glimra::test {
namespace {

// Distinct colours and every kind of alpha, so a swapped channel or a lost alpha shows.
core::RgbaImage test_image(std::uint32_t width, std::uint32_t height) {
    core::RgbaImage image{width, height, {}};
    // Widening the first factor makes the whole product std::size_t, so it cannot wrap at 32 bits.
    image.pixels.resize(std::size_t{width} * height * 4);
    for (std::uint32_t y = 0; y < height; ++y) {
        for (std::uint32_t x = 0; x < width; ++x) {
            std::uint8_t* p = &image.pixels[(std::size_t{y} * width + x) * 4];
            p[0] = static_cast<std::uint8_t>(x * 7);
            p[1] = static_cast<std::uint8_t>(y * 5);
            p[2] = static_cast<std::uint8_t>((x + y) * 3);
            // Every third column is opaque and the others run through the alpha values. At x = 14,
            // y = 22 the sum 242 + 14 = 256 wraps to 0, so a 40 x 30 image also holds a fully
            // transparent pixel with colour in it.
            p[3] = static_cast<std::uint8_t>(x % 3 == 0 ? 255 : (y * 11 + x) % 256);
        }
    }
    return image;
}

// A PNG from another encoder than the program's own, so bytes served as given are told apart
// from bytes encoded again.
core::SharedBytes foreign_png(const core::RgbaImage& image) {
    // The pixbuf borrows the pixels and has no destroy function, so the image must outlive it. It
    // is released before this function returns.
    GdkPixbuf* pixbuf = gdk_pixbuf_new_from_data(
        image.pixels.data(), GDK_COLORSPACE_RGB, TRUE, 8, static_cast<int>(image.width),
        static_cast<int>(image.height), static_cast<int>(image.width * 4), nullptr, nullptr);
    gchar* buffer = nullptr;
    gsize size = 0;
    // The options are pairs of key and value, and the last nullptr ends them. The buffer is
    // allocated by GLib, hence g_free below.
    gdk_pixbuf_save_to_buffer(pixbuf, &buffer, &size, "png", nullptr, "compression", "1", nullptr);
    auto bytes = core::share_bytes({buffer, buffer + size});
    g_free(buffer);
    g_object_unref(pixbuf);
    return bytes;
}

// RGBA rows of an image file as GdkPixbuf decodes it (what GTK programs see on a paste).
std::optional<core::RgbaImage> pixbuf_decode(const std::vector<std::uint8_t>& file) {
    GdkPixbufLoader* loader = gdk_pixbuf_loader_new();
    // Closing tells the loader that no more data comes and reports a file that stops too early.
    // The pixbuf is asked for only when both steps succeed.
    const bool written = gdk_pixbuf_loader_write(loader, file.data(), file.size(), nullptr) &&
                         gdk_pixbuf_loader_close(loader, nullptr);
    GdkPixbuf* pixbuf = written ? gdk_pixbuf_loader_get_pixbuf(loader) : nullptr;
    std::optional<core::RgbaImage> image;
    // An image without alpha gives no result, so a BMP that lost its alpha fails the caller's
    // has_value() check. It also means that each pixel below has four bytes.
    if (pixbuf != nullptr && gdk_pixbuf_get_has_alpha(pixbuf)) {
        const int width = gdk_pixbuf_get_width(pixbuf);
        const int height = gdk_pixbuf_get_height(pixbuf);
        const int stride = gdk_pixbuf_get_rowstride(pixbuf);
        const guint8* rows = gdk_pixbuf_read_pixels(pixbuf);
        image = core::RgbaImage{
            static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height), {}};
        for (int y = 0; y < height; ++y) {
            // Copied row by row because the stride may be larger than width * 4. The result is
            // tightly packed like test_image(), so the two can be compared directly.
            image->pixels.insert(image->pixels.end(), rows + y * stride,
                                 rows + y * stride + width * 4);
        }
    }
    // The pixbuf belongs to the loader, so the rows had to be copied before this.
    g_object_unref(loader);
    return image;
}

// A failing xclip is recorded as a test failure, but its output is still returned, so callers must
// check the size before they index into it.
std::vector<std::uint8_t> paste(const std::string& target) {
    auto result = run_program({"xclip", "-selection", "clipboard", "-t", target, "-o"});
    EXPECT_EQ(result.exit_code, 0) << "xclip -t " << target;
    return result.output;
}

// For TARGETS xclip prints the name of each offered target on a line of its own.
std::vector<std::string> pasted_targets() {
    auto bytes = paste("TARGETS");
    std::istringstream lines(std::string(bytes.begin(), bytes.end()));
    std::vector<std::string> targets;
    for (std::string line; std::getline(lines, line);) {
        targets.push_back(line);
    }
    return targets;
}

class DesktopClipboard : public ::testing::Test {
protected:
    // GTK is made ready before the desktop object exists, which is why m_desktop is a pointer
    // filled here.
    void SetUp() override {
        ensure_gtk();
        m_desktop = std::make_unique<platform::x11::X11Desktop>();
    }

    // As the copy commands do: from a worker thread, while the main loop runs.
    std::expected<void, std::string> set_from_worker(const core::RgbaImage& image,
                                                     core::SharedBytes png) {
        // The async policy is required: a deferred call would never become ready and would then
        // run inside get(), on the main thread. The lambda may hold references because get() ends
        // the call before this method returns.
        auto done = std::async(std::launch::async,
                               [&] { return m_desktop->set_clipboard_image(image, png); });
        // Waiting in get() alone would stop the main loop while the worker may need it.
        spin_until([&] { return done.wait_for(0s) == std::future_status::ready; }, 10s);
        return done.get();
    }

    std::unique_ptr<platform::x11::X11Desktop> m_desktop;
};

TEST_F(DesktopClipboard, OffersPngAndBmp) {
    const auto image = test_image(40, 30);
    ASSERT_TRUE(set_from_worker(image, foreign_png(image)).has_value());
    const auto targets = pasted_targets();
    for (const char* wanted : {"image/png", "image/bmp"}) {
        EXPECT_NE(std::find(targets.begin(), targets.end(), wanted), targets.end()) << wanted;
    }
}

TEST_F(DesktopClipboard, ServesTheGivenPngBytesUnchanged) {
    const auto image = test_image(40, 30);
    const auto png = foreign_png(image);
    ASSERT_TRUE(set_from_worker(image, png).has_value());
    EXPECT_EQ(paste("image/png"), *png);
}

TEST_F(DesktopClipboard, BmpDecodesToTheSamePixelsWithAlpha) {
    const auto image = test_image(41, 29);  // odd sizes: no row padding hides a stride fault
    ASSERT_TRUE(set_from_worker(image, foreign_png(image)).has_value());
    const auto bmp = paste("image/bmp");
    // Stops the test on an empty paste, before the two signature bytes are read.
    ASSERT_GE(bmp.size(), 2u);
    EXPECT_EQ(bmp[0], 'B');
    EXPECT_EQ(bmp[1], 'M');

    auto decoded = pixbuf_decode(bmp);
    ASSERT_TRUE(decoded.has_value()) << "GdkPixbuf reads the BMP";
    EXPECT_EQ(decoded->width, image.width);
    EXPECT_EQ(decoded->height, image.height);
    EXPECT_TRUE(decoded->pixels == image.pixels);

    // ImageMagick, for programs outside GTK.
    if (std::filesystem::exists("/usr/bin/convert")) {
        TempDir dir;
        const std::string path = dir.file("paste.bmp");
        write_file(path, std::string(bmp.begin(), bmp.end()));
        auto rgba = run_program({"/usr/bin/convert", path, "-depth", "8", "rgba:-"});
        EXPECT_EQ(rgba.exit_code, 0);
        EXPECT_TRUE(rgba.output == image.pixels) << "ImageMagick reads the same pixels";
    }
}

TEST_F(DesktopClipboard, WithoutPngBytesItEncodesTheImage) {
    const auto image = test_image(33, 17);
    // With no PNG bytes given, the result is decoded and compared by pixels, since the exact bytes
    // are up to the encoder.
    ASSERT_TRUE(set_from_worker(image, nullptr).has_value());
    auto decoded = core::decode_png(paste("image/png"));
    ASSERT_TRUE(decoded.has_value()) << decoded.error();
    EXPECT_EQ(decoded->width, image.width);
    EXPECT_TRUE(decoded->pixels == image.pixels);
}

// Both images have 100 pixels, 10 x 10 and 20 x 5, so the amount of pixel data cannot tell them
// apart. The PNG bytes and the BMP width do.
TEST_F(DesktopClipboard, ANewImageReplacesTheOld) {
    const auto first = test_image(10, 10);
    const auto second = test_image(20, 5);
    ASSERT_TRUE(set_from_worker(first, foreign_png(first)).has_value());
    const auto second_png = foreign_png(second);
    ASSERT_TRUE(set_from_worker(second, second_png).has_value());
    EXPECT_EQ(paste("image/png"), *second_png);
    auto decoded = pixbuf_decode(paste("image/bmp"));
    ASSERT_TRUE(decoded.has_value());
    EXPECT_EQ(decoded->width, 20u);
}

TEST_F(DesktopClipboard, OnTheMainThreadItRunsDirectly) {
    const auto image = test_image(8, 8);
    const auto png = foreign_png(image);
    // Nothing runs the main loop during this call, so an implementation that queued the work there
    // and waited for it would hang here.
    ASSERT_TRUE(m_desktop->set_clipboard_image(image, png).has_value());
    EXPECT_EQ(paste("image/png"), *png);
}

// Larger than one X request: both targets cross by INCR transfers.
TEST_F(DesktopClipboard, AScreenSizedImageCrossesWhole) {
    // The pixels alone take 2560 * 1440 * 4 = 14,745,600 bytes.
    const auto image = test_image(2560, 1440);
    const auto png = foreign_png(image);
    ASSERT_TRUE(set_from_worker(image, png).has_value());
    EXPECT_TRUE(paste("image/png") == *png);
    auto decoded = pixbuf_decode(paste("image/bmp"));
    ASSERT_TRUE(decoded.has_value());
    EXPECT_TRUE(decoded->pixels == image.pixels);
}

TEST_F(DesktopClipboard, AnImageWhoseBufferDoesNotMatchItsSizeIsRefused) {
    // A 4 x 4 image needs 4 * 4 * 4 = 64 bytes and this one has 10. The call must report that as
    // an error before anything reads past the buffer.
    core::RgbaImage broken{4, 4, std::vector<std::uint8_t>(10)};
    auto result = set_from_worker(broken, nullptr);
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error(), "image buffer does not match its size");
}

}  // namespace
}  // namespace glimra::test
