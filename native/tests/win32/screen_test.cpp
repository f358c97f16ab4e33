// SPDX-License-Identifier: MIT
// Monitors, the GDI grab and the alpha rule against Wine's real GDI on the X screen.
#include <gtest/gtest.h>

#include <bit>
#include <climits>

#include "platform/win32/win32_screen.hpp"
#include "win32_test_support.hpp"

namespace glimra::platform::win32 {
namespace {

using win32_test::Pattern;

// Checks what the Win32 screen code reports and grabs against a pattern that is both on the X
// screen and loaded from disk. Before each test the fixture loads the pattern and looks up the
// monitor at (0, 0), so the pattern's size serves as the expected monitor size. Grabs are then
// compared pixel by pixel at the offset they were taken from. The DPI and alpha tests also change
// state outside this process, in the registry and the Wine prefix, so the order of their cases
// matters.
class Win32ScreenTest : public testing::Test {
protected:
    // A fatal assertion here makes GoogleTest skip the test body, so tests use `pattern` and
    // `monitor` without checking them again.
    void SetUp() override {
        auto loaded = win32_test::load_pattern();
        ASSERT_TRUE(loaded) << "run through show-pattern: GLIMRA_PATTERN names no pattern";
        pattern = std::move(*loaded);
        auto at = screen.monitor_at(0, 0);
        ASSERT_TRUE(at) << at.error().display();
        monitor = *at;
    }

    // The RGB of the grab against the pattern at (x, y); the first difference, if any.
    static std::string compare_rgb(const core::RgbaImage& image, const Pattern& pattern,
                                   std::uint32_t x0, std::uint32_t y0) {
        // The loops follow the size of the grab, not of the pattern, so the caller must pass an
        // image that fits in the pattern at (x0, y0).
        for (std::uint32_t y = 0; y < image.height; ++y) {
            for (std::uint32_t x = 0; x < image.width; ++x) {
                const auto* got = &image.pixels[(std::size_t{y} * image.width + x) * 4];
                // The pattern has three bytes a pixel and the grab four. With a pattern 1000 wide
                // and an offset of (37, 11), image pixel (2, 1) is compared with the bytes from
                // (12 * 1000 + 39) * 3 = 36117. The grab's fourth byte, alpha, is left to the
                // alpha test.
                const auto* want = &pattern.rgb[(std::size_t{y0 + y} * pattern.width + x0 + x) * 3];
                if (got[0] != want[0] || got[1] != want[1] || got[2] != want[2]) {
                    // These coordinates count from the grab's own corner; add x0 and y0 to find
                    // the place on the screen.
                    return "pixel (" + std::to_string(x) + ", " + std::to_string(y) + ")";
                }
            }
        }
        return {};
    }

    Win32Screen screen;
    Pattern pattern;
    MonitorHandle monitor;
};

TEST_F(Win32ScreenTest, OneMonitorCoversTheXScreenAndPointsOutsideFindNone) {
    auto list = screen.monitors();
    ASSERT_TRUE(list) << list.error().display();
    ASSERT_EQ(list->size(), 1u);
    EXPECT_EQ(list->front(), monitor);
    auto geometry = monitor_geometry(screen, monitor);
    ASSERT_TRUE(geometry) << geometry.error().display();
    EXPECT_EQ(*geometry, (core::Rect{0, 0, pattern.width, pattern.height}));

    const auto w = static_cast<std::int32_t>(pattern.width);
    const auto h = static_cast<std::int32_t>(pattern.height);
    // A monitor holds its left and top edges but not its right and bottom ones: x = w - 1 is
    // found, x = w is not. The INT_MIN and INT_MAX rows cover the ends of the coordinate range.
    const struct {
        std::int32_t x, y;
        bool found;
    } points[] = {
        {0, 0, true},   {w - 1, h - 1, true}, {w / 2, h / 2, true},  {-1, 0, false},
        {0, -1, false}, {w, 0, false},        {0, h, false},         {INT_MIN, INT_MIN, false},
        {w, h, false},  {INT_MAX, 0, false},  {-5000, h / 2, false},
    };
    for (const auto& p : points) {
        auto at = screen.monitor_at(p.x, p.y);
        EXPECT_EQ(at.has_value(), p.found) << p.x << ", " << p.y;
        if (p.found && at) {
            EXPECT_EQ(*at, monitor);
        }
        // The error is read only when the lookup failed; a point found by mistake has already been
        // reported by the has_value() check.
        if (!p.found && !at) {
            EXPECT_EQ(at.error().display(), "Not found monitor");
        }
    }
    // Wine runs at 96 DPI unless told otherwise.
    EXPECT_EQ(screen.monitor_scale(monitor), 1.0f);
}

TEST_F(Win32ScreenTest, WholeMonitorAndAreasArePixelExactTopRowFirst) {
    const std::uint32_t w = pattern.width, h = pattern.height;
    // Each row holds the area asked for, then the pattern offset and size the grab must have.
    // Areas that end exactly on an edge are accepted: w - 3 plus a width of 3 is w.
    const struct {
        core::Area area;
        std::uint32_t x, y, width, height;
    } cases[] = {
        {{}, 0, 0, w, h},
        {{0, 0, w, h}, 0, 0, w, h},
        {{37, 11, 200, 150}, 37, 11, 200, 150},
        {{0, h - 1, w, 1}, 0, h - 1, w, 1},
        {{w - 1, h - 1, 1, 1}, w - 1, h - 1, 1, 1},
        {{w - 3, 5, 3, h - 5}, w - 3, 5, 3, h - 5},
        // Three of four values: the whole monitor.
        {{5, 5, 10, std::nullopt}, 0, 0, w, h},
    };
    for (const auto& c : cases) {
        auto image = grab_monitor(screen, monitor, c.area);
        ASSERT_TRUE(image) << image.error().display();
        // The size must be settled before compare_rgb: an image too small would pass it unnoticed,
        // and one too large would read past the pattern.
        ASSERT_EQ(image->width, c.width);
        ASSERT_EQ(image->height, c.height);
        ASSERT_TRUE(image->valid());
        EXPECT_EQ(compare_rgb(*image, pattern, c.x, c.y), "") << c.x << ", " << c.y;
    }
}

TEST_F(Win32ScreenTest, AreasOutsideTheMonitorAreRefusedWithTheirValues) {
    const std::uint32_t w = pattern.width, h = pattern.height;
    const auto size =
        " is outside monitor size (" + std::to_string(w) + ", " + std::to_string(h) + ")";
    // The first three rows pass an edge by one pixel. The last two would wrap in 32 bits:
    // 4294967295 + 2 gives 1 and 1 + 4294967295 gives 0, both of which look as if they were inside
    // the monitor.
    const struct {
        core::Area area;
        std::string values;
    } cases[] = {
        {{1, 0, w, h}, "1, 0, " + std::to_string(w) + ", " + std::to_string(h)},
        {{0, 1, w, h}, "0, 1, " + std::to_string(w) + ", " + std::to_string(h)},
        {{0, 0, w + 1, 1}, "0, 0, " + std::to_string(w + 1) + ", 1"},
        {{UINT32_MAX, 0, 2, 1}, "4294967295, 0, 2, 1"},
        {{0, 1, 1, UINT32_MAX}, "0, 1, 1, 4294967295"},
    };
    for (const auto& c : cases) {
        auto image = grab_monitor(screen, monitor, c.area);
        ASSERT_FALSE(image) << c.values;
        EXPECT_EQ(image.error().kind(), core::CaptureError::Kind::InvalidRegion);
        EXPECT_EQ(image.error().display(),
                  "Invalid capture region: Region (" + c.values + ")" + size);
    }
    // A grab whose byte count does not fit a signed 32-bit number is refused before GDI.
    auto huge = screen.grab_desktop(0, 0, 40000, 40000);
    // At four bytes a pixel this is 6,400,000,000 bytes, against a signed limit of 2,147,483,647.
    ASSERT_FALSE(huge);
    EXPECT_EQ(huge.error().kind(), core::CaptureError::Kind::Message);
}

// Wine reads the DPI once per process, so each setting is seen by a program started after it.
TEST_F(Win32ScreenTest, TheScaleIsTheEffectiveDpiOver96) {
    // A missing value becomes 0.0, which can't equal 1.0, so a failed query fails the test too.
    EXPECT_EQ(effective_dpi_scale(to_hmonitor(monitor)).value_or(0.0f), 1.0f);
    EXPECT_EQ(device_caps_scale(to_hmonitor(monitor)), 1.0f);
    const struct {
        DWORD dpi;
        float scale;
    } cases[] = {{120, 1.25f}, {144, 1.5f}, {192, 2.0f}, {96, 1.0f}};
    // The quotes keep a folder name with spaces in one piece when the command line is split.
    const std::wstring peer =
        L"\"" + (win32_test::program_folder() / L"glimra_win32_clipboard_peer.exe").wstring() +
        L"\" scale";
    for (const auto& c : cases) {
        ASSERT_EQ(RegSetKeyValueW(HKEY_CURRENT_USER, L"Control Panel\\Desktop", L"LogPixels",
                                  REG_DWORD, &c.dpi, sizeof c.dpi),
                  ERROR_SUCCESS);
        const auto bits = win32_test::run_and_wait(peer);
        ASSERT_TRUE(bits);
        // The exit code is read as the bits of a float, so the fraction survives: 1.25f arrives as
        // 0x3FA00000. The scales in the table have exact float values, which allows plain
        // equality.
        EXPECT_EQ(std::bit_cast<float>(*bits), c.scale) << c.dpi;
    }
    RegDeleteKeyValueW(HKEY_CURRENT_USER, L"Control Panel\\Desktop", L"LogPixels");
}

// Wine's GetDIBits delivers alpha 0 everywhere, so the build number alone decides the alpha.
TEST_F(Win32ScreenTest, AlphaIsRepairedOnlyBelowBuild9200) {
    const struct {
        const wchar_t* version;
        std::uint32_t build;
        std::uint8_t alpha;
    } cases[] = {
        {L"win10", 18362, 0},
        // Last, so that the prefix ends as Wine made it.
        {L"win7", 7601, 255},
    };
    for (const auto& c : cases) {
        ASSERT_EQ(win32_test::run_and_wait(std::wstring(L"winecfg.exe -v ") + c.version), 0u);
        // Both versions are checked from this one running process, so a build number remembered
        // from the first case would fail the second.
        EXPECT_EQ(windows_build_number(), c.build);
        auto image = grab_monitor(screen, monitor, {10, 20, 64, 32});
        ASSERT_TRUE(image) << image.error().display();
        EXPECT_EQ(compare_rgb(*image, pattern, 10, 20), "");
        std::size_t other = 0;
        // Alpha is every fourth byte, starting at index 3. Counting the mismatches gives one
        // message for the 64 x 32 area instead of up to 2048.
        for (std::size_t i = 3; i < image->pixels.size(); i += 4) {
            other += image->pixels[i] != c.alpha;
        }
        EXPECT_EQ(other, 0u) << "pixels without alpha " << int{c.alpha} << " on build " << c.build;
    }
}

}  // namespace
}  // namespace glimra::platform::win32
