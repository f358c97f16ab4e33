// SPDX-License-Identifier: MIT
// The native picture over a page: the frame under its tint, the same whether the X server
// copies the rows itself from the grab's shared segment or cairo uploads them.
#include <sys/ipc.h>
#include <sys/shm.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include <gtk/gtk.h>

#include "shell/gtk/backdrop.hpp"

namespace glimra::shell::gtk {
namespace {

constexpr std::uint32_t width = 67, height = 23;  // rows of no round size
constexpr std::size_t size = std::size_t{width} * height * 4;

// B,G,R,X rows, every pixel different, X never 0 or 255.
void fill(std::uint8_t* p) {
    for (std::uint32_t y = 0; y < height; ++y) {
        for (std::uint32_t x = 0; x < width; ++x, p += 4) {
            p[0] = static_cast<std::uint8_t>(x * 7 + y * 3);
            p[1] = static_cast<std::uint8_t>(y * 11);
            p[2] = static_cast<std::uint8_t>(x * 3);
            p[3] = 17;
        }
    }
}

core::BgrxFrame plain_frame(bool with_pattern) {
    auto bytes = std::make_shared<std::vector<std::uint8_t>>(size);
    if (with_pattern) fill(bytes->data());
    return {std::shared_ptr<const std::uint8_t>(bytes, bytes->data()), width, height};
}

// A segment as the grab makes it: marked for removal at once, mapped here until let go of.
struct Segment {
    int id = -1;
    std::shared_ptr<const std::uint8_t> rows;
};

Segment make_segment() {
    Segment segment;
    segment.id = shmget(IPC_PRIVATE, size, IPC_CREAT | 0600);
    void* address = segment.id >= 0 ? shmat(segment.id, nullptr, 0) : nullptr;
    if (segment.id < 0 || address == reinterpret_cast<void*>(-1)) return {};
    shmctl(segment.id, IPC_RMID, nullptr);
    fill(static_cast<std::uint8_t*>(address));
    segment.rows = std::shared_ptr<const std::uint8_t>(static_cast<const std::uint8_t*>(address),
                                                       [](const std::uint8_t* a) { shmdt(a); });
    return segment;
}

// An id no segment has any more.
int gone_id() {
    const int id = shmget(IPC_PRIVATE, 4096, IPC_CREAT | 0600);
    shmctl(id, IPC_RMID, nullptr);
    return id;
}

std::vector<std::uint32_t> picture_pixels(cairo_surface_t* picture) {
    std::vector<std::uint32_t> out;
    if (!picture) return out;
    cairo_surface_t* image = cairo_surface_map_to_image(picture, nullptr);
    const auto* data = cairo_image_surface_get_data(image);
    const int stride = cairo_image_surface_get_stride(image);
    for (int y = 0; y < cairo_image_surface_get_height(image); ++y) {
        for (int x = 0; x < cairo_image_surface_get_width(image); ++x) {
            std::uint32_t word;
            std::memcpy(&word, data + y * stride + x * 4, 4);
            out.push_back(word & 0xFFFFFFu);  // the unused byte says nothing
        }
    }
    cairo_surface_unmap_image(picture, image);
    return out;
}

TEST(Backdrop, ThePictureIsTheFrameUnderItsTintWhicheverWayTheRowsTravel) {
    ASSERT_TRUE(gtk_init_check(nullptr, nullptr));
    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    GtkWidget* host = gtk_drawing_area_new();
    gtk_container_add(GTK_CONTAINER(window), host);
    gtk_widget_realize(window);
    Backdrop backdrop(host);
    const Tint tint{10, 14, 25, 0.48};

    // The reference: rows in the program's own memory, which cairo uploads.
    ASSERT_TRUE(backdrop.set(plain_frame(true), tint));
    const auto want = picture_pixels(backdrop.picture());
    ASSERT_EQ(want.size(), std::size_t{width} * height);
    // Pixel (1, 0) is B,G,R = 7, 0, 3: each channel 0.52 of it plus 0.48 of the tint's.
    EXPECT_NEAR(static_cast<int>(want[1] & 0xFF), 7 * 0.52 + 25 * 0.48, 1.0);
    EXPECT_NEAR(static_cast<int>(want[1] >> 16), 3 * 0.52 + 10 * 0.48, 1.0);

    const Segment segment = make_segment();
    ASSERT_GE(segment.id, 0);
    const auto blank = plain_frame(false);
    const struct {
        const char* what;
        core::BgrxFrame frame;
    } cases[] = {
        {"the rows in a segment the server reads", {segment.rows, width, height, segment.id}},
        // The rows given here are blank: what shows is the server's copy of the segment.
        {"the server copies from the segment itself", {blank.rows, width, height, segment.id}},
        {"a segment the server cannot attach: cairo uploads the rows",
         {plain_frame(true).rows, width, height, gone_id()}},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(backdrop.set(c.frame, tint)) << c.what;
        EXPECT_EQ(picture_pixels(backdrop.picture()), want) << c.what;
    }
    backdrop.drop();
    EXPECT_EQ(backdrop.picture(), nullptr);
    gtk_widget_destroy(window);
}

}  // namespace
}  // namespace glimra::shell::gtk
