// SPDX-License-Identifier: MIT
// Grabs of a known pattern on screen, pixel-exact, through MIT-SHM and through XGetImage.
#include <gtest/gtest.h>

#include <atomic>
#include <optional>
#include <thread>

#include "platform/x11/x11_connection.hpp"
#include "platform/x11/x11_screen.hpp"
#include "x11_test_support.hpp"

namespace glimra::platform::x11 {
namespace {

using testing::monitor_id;
using testing::pattern_mismatch;
using Transfer = X11Screen::Transfer;

class GrabTest : public ::testing::TestWithParam<Transfer> {
protected:
    static void SetUpTestSuite() {
        s_client = testing::open_test_display().release();
        s_window = new testing::PatternWindow(s_client);
    }
    // The shared-memory variant is only that when the grabs really went through MIT-SHM, not
    // through the fallback it takes on a server without it.
    void TearDown() override {
        EXPECT_EQ(m_screen.uses_shm(), GetParam() == Transfer::Auto)
            << "the grabs did not take the path this variant names";
    }
    static void TearDownTestSuite() {
        delete s_window;
        XCloseDisplay(s_client);
    }

    MonitorHandle right() { return {monitor_id(s_client, "RIGHT")}; }
    MonitorHandle left() { return {monitor_id(s_client, "LEFT")}; }

    static inline Display* s_client = nullptr;
    static inline testing::PatternWindow* s_window = nullptr;
    std::unique_ptr<X11Connection> m_connection = X11Connection::open().value();
    X11Screen m_screen{*m_connection, GetParam()};
};

core::Area area(std::uint32_t x, std::uint32_t y, std::uint32_t width, std::uint32_t height) {
    return {x, y, width, height};
}

TEST_P(GrabTest, WholeMonitorsAndAreasArePixelExact) {
    struct Case {
        const char* what;
        bool right;
        core::Area area;
        int desktop_x, desktop_y;
        std::uint32_t width, height;
    };
    // Sizes alternate, as a region capture between scroll frames makes them do.
    const Case cases[] = {
        {"right monitor", true, {}, 1280, 0, 1280, 1440},
        {"area of right", true, area(100, 200, 300, 50), 1380, 200, 300, 50},
        {"left monitor", false, {}, 0, 0, 1280, 1440},
        {"bottom-right pixel", true, area(1279, 1439, 1, 1), 2559, 1439, 1, 1},
        {"whole right as an area", true, area(0, 0, 1280, 1440), 1280, 0, 1280, 1440},
        {"area of right again", true, area(100, 200, 300, 50), 1380, 200, 300, 50},
        {"three values only: whole", true, {1, 2, 3, std::nullopt}, 1280, 0, 1280, 1440},
        {"odd width", false, area(3, 5, 257, 3), 3, 5, 257, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto image = platform::grab_monitor(m_screen, c.right ? right() : left(), c.area);
        ASSERT_TRUE(image.has_value()) << image.error().display();
        EXPECT_EQ(image->width, c.width);
        EXPECT_EQ(image->height, c.height);
        EXPECT_EQ(pattern_mismatch(*image, c.desktop_x, c.desktop_y), "");
    }
}

TEST_P(GrabTest, AnAreaOnePixelTooFarRightFailsTheRegionCheck) {
    auto image = platform::grab_monitor(m_screen, right(), area(1, 0, 1280, 1440));
    ASSERT_FALSE(image.has_value());
    EXPECT_EQ(image.error().kind(), core::CaptureError::Kind::InvalidRegion);
    EXPECT_EQ(image.error().display(),
              "Invalid capture region: Region (1, 0, 1280, 1440) is outside monitor size (1280, "
              "1440)");
}

// The server refuses such a grab with BadMatch; the caller gets an error value instead.
TEST_P(GrabTest, ADesktopRectangleOffTheScreenIsAnErrorValue) {
    struct Case {
        std::int32_t x, y;
        std::uint32_t width, height;
    };
    for (const Case& c : {Case{2500, 0, 100, 10}, Case{-1, 0, 10, 10}, Case{0, 1431, 10, 10},
                          Case{0, -5, 10, 10}, Case{2147483647, 0, 1, 1}}) {
        SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
        auto image = m_screen.grab_desktop(c.x, c.y, c.width, c.height);
        ASSERT_FALSE(image.has_value());
        EXPECT_EQ(image.error().kind(), core::CaptureError::Kind::Message);
        EXPECT_TRUE(image.error().display().starts_with("Get RGBA data failed: "))
            << image.error().display();
    }
    // The connection is still fine afterwards.
    EXPECT_EQ(pattern_mismatch(m_screen.grab_desktop(10, 10, 4, 4).value(), 10, 10), "");
}

TEST_P(GrabTest, AGrabBeyondTheBufferLimitIsRefusedBeforeAsking) {
    auto image = m_screen.grab_desktop(0, 0, 65536, 32768);
    ASSERT_FALSE(image.has_value());
    EXPECT_EQ(image.error().kind(), core::CaptureError::Kind::Message);
}

// The main thread's region capture and the scroll worker's frames share one screen.
TEST_P(GrabTest, GrabsFromTwoThreadsAtOnceStayExact) {
    std::atomic<int> failures = 0;
    auto worker = [&](std::int32_t x, std::uint32_t width) {
        for (int i = 0; i < 15; ++i) {
            auto image = m_screen.grab_desktop(x, 40 + i, width, 120);
            if (!image || !pattern_mismatch(*image, x, 40 + i).empty()) ++failures;
            if (!m_screen.monitor_at(x, 0)) ++failures;
        }
    };
    std::thread other(worker, 1300, 700);
    worker(20, 500);
    other.join();
    EXPECT_EQ(failures.load(), 0);
}

// The overlay holds its frame while other grabs run (a scroll capture, a capture of the
// other monitor, of the same size here): no grab may write into a frame still held, a frame
// let go of is written again instead of fresh memory, and a frame outlives its screen.
TEST_P(GrabTest, HeldFramesKeepTheirPixelsAndFreedOnesAreReused) {
    core::BufferPool pool;
    auto frame = [&](X11Screen& screen, std::int32_t x) {
        return screen.grab_frame(x, 0, 1280, 1440, pool).value();
    };
    auto right_frame = frame(m_screen, 1280);
    const auto left_frame = frame(m_screen, 0);
    const auto third = frame(m_screen, 1280);  // every place of the first two is held
    EXPECT_EQ(pattern_mismatch(right_frame.to_rgba(), 1280, 0), "");
    EXPECT_EQ(pattern_mismatch(left_frame.to_rgba(), 0, 0), "");
    EXPECT_EQ(pattern_mismatch(third.to_rgba(), 1280, 0), "");
    EXPECT_NE(right_frame.rows, left_frame.rows);

    const auto* first_rows = right_frame.rows.get();
    right_frame = {};
    const auto again = frame(m_screen, 1280);
    EXPECT_EQ(again.rows.get(), first_rows);
    EXPECT_EQ(pattern_mismatch(again.to_rgba(), 1280, 0), "");

    std::optional<core::BgrxFrame> kept;
    {
        X11Screen own{*m_connection, GetParam()};
        kept = frame(own, 0);
    }
    EXPECT_EQ(pattern_mismatch(kept->to_rgba(), 0, 0), "");
}

INSTANTIATE_TEST_SUITE_P(Transfers, GrabTest, ::testing::Values(Transfer::Auto, Transfer::CopyOnly),
                         [](const auto& p) {
                             return p.param == Transfer::Auto ? "Shm" : "GetImage";
                         });

}  // namespace
}  // namespace glimra::platform::x11
