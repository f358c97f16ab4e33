// SPDX-License-Identifier: MIT
// The region check, the grab size limit, the pixel pass and the build-number parse.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>

#include "core/capture_error.hpp"
#include "core/pixel_format.hpp"
#include "core/region.hpp"

using namespace glimra::core;

// Five pieces of the grab path are checked here without a screen. An area given relative to a
// monitor becomes a desktop rectangle, its size is turned into a byte count with an upper limit,
// and BGRA pixels become RGBA under an alpha rule that a build number selects. The build number
// itself comes from parsed text, and errors are compared by the exact text they display. The tests
// share no state, so they can run in any order.
TEST(Region, AcceptsTheWholeMonitorAndRefusesOnePixelMore) {
    const Rect monitor{-1920, 0, 1920, 1080};
    EXPECT_EQ(region_to_grab(monitor, Area{0u, 0u, 1920u, 1080u}).value(), monitor);
    // The area is relative to the monitor and the result is in desktop coordinates: -1920 + 10
    // gives -1910, and 0 + 20 gives 20.
    EXPECT_EQ(region_to_grab(monitor, Area{10u, 20u, 30u, 40u}).value(), (Rect{-1910, 20, 30, 40}));

    // The size alone would fit, but 1 + 1920 = 1921 passes the right edge by one pixel.
    auto moved = region_to_grab(monitor, Area{1u, 0u, 1920u, 1080u});
    ASSERT_FALSE(moved.has_value());
    EXPECT_EQ(moved.error().kind(), CaptureError::Kind::InvalidRegion);
    EXPECT_EQ(moved.error().display(),
              "Invalid capture region: Region (1, 0, 1920, 1080) is outside monitor size "
              "(1920, 1080)");
    // Here the height fails, since 900 + 300 = 1200 exceeds 1080. The message quotes the area as
    // requested and the monitor's size, not the sum or the monitor's origin.
    EXPECT_EQ(region_to_grab(monitor, Area{100u, 900u, 400u, 300u}).error().display(),
              "Invalid capture region: Region (100, 900, 400, 300) is outside monitor size "
              "(1920, 1080)");
}

TEST(Region, SumsBeyond32BitsFailInsteadOfWrapping) {
    const Rect monitor{0, 0, 1920, 1080};
    // In 32 bits 0xFFFFFFF0 + 0x20 wraps to 16, which would pass as inside 1920. The second case
    // wraps to 1 in the same way.
    EXPECT_FALSE(region_to_grab(monitor, Area{0xFFFFFFF0u, 0u, 0x20u, 10u}).has_value());
    EXPECT_FALSE(region_to_grab(monitor, Area{0u, 0xFFFFFFFFu, 10u, 2u}).has_value());
}

TEST(Region, AnAreaMissingAValueMeansTheWholeMonitor) {
    const Rect monitor{5, 6, 100, 50};
    // One missing value discards the other three, and the result keeps the monitor's own origin of
    // (5, 6).
    EXPECT_EQ(region_to_grab(monitor, Area{1u, 2u, 3u, std::nullopt}).value(), monitor);
    EXPECT_EQ(region_to_grab(monitor, Area{}).value(), monitor);
}

TEST(Region, GrabsLargerThanASigned32BitByteCountAreRefused) {
    EXPECT_EQ(grab_byte_count(3840, 2160).value(), 3840u * 2160u * 4u);
    EXPECT_TRUE(grab_byte_count(65535, 8191).has_value());   // 2,147,188,740 bytes
    EXPECT_FALSE(grab_byte_count(65536, 8192).has_value());  // exactly 2^31
    // This product is close to 2^66, beyond even an unsigned 64-bit integer.
    EXPECT_FALSE(grab_byte_count(0xFFFFFFFFu, 0xFFFFFFFFu).has_value());
}

TEST(PixelPass, SwapsRedAndBlueAndAppliesTheAlphaRule) {
    struct Case {
        AlphaRule rule;
        std::uint8_t alpha_in, alpha_out;
    };
    const Case cases[] = {{AlphaRule::Keep, 0, 0},
                          {AlphaRule::RepairZero, 0, 255},
                          {AlphaRule::RepairZero, 7, 7},
                          {AlphaRule::Opaque, 7, 255},
                          {AlphaRule::Keep, 200, 200}};
    for (const auto& c : cases) {
        // Both pixels carry the same input alpha but different colours, so a swap that mixes
        // neighbouring pixels also shows.
        std::vector<std::uint8_t> px{10, 20, 30, c.alpha_in, 1, 2, 3, c.alpha_in};
        bgra_to_rgba(px, c.rule);
        EXPECT_EQ(px, (std::vector<std::uint8_t>{30, 20, 10, c.alpha_out, 3, 2, 1, c.alpha_out}));
    }
    EXPECT_EQ(alpha_rule_for_build(9199), AlphaRule::RepairZero);
    // parse_build_number returns 0 for text it can't read, so an unreadable build gets the same
    // rule as builds below 9200.
    EXPECT_EQ(alpha_rule_for_build(0), AlphaRule::RepairZero);
    EXPECT_EQ(alpha_rule_for_build(9200), AlphaRule::Keep);
}

// Runs long enough for the pass's several-pixel steps and a tail after them, each pixel's
// alpha one of 0, 7 and 255, converted into a longer buffer whose extra bytes stay.
TEST(PixelPass, EveryPixelOfALongRunIsConvertedAsASingleOneIs) {
    const std::uint8_t alphas[] = {0, 7, 255};
    for (const AlphaRule rule : {AlphaRule::Keep, AlphaRule::RepairZero, AlphaRule::Opaque}) {
        // The counts lie on both sides of eight, and 19 is two eights with three left over.
        for (const std::size_t pixels : {1u, 7u, 8u, 9u, 19u, 64u}) {
            std::vector<std::uint8_t> in(pixels * 4), want(pixels * 4 + 4, 99);
            for (std::size_t i = 0; i < pixels; ++i) {
                const std::uint8_t a = alphas[i % 3];
                // Red and blue differ in each pixel: 7i + 1 - i = 6i + 1 is odd, so it is never a
                // multiple of 256. A missed swap therefore can't go unnoticed.
                const auto b = static_cast<std::uint8_t>(i), g = static_cast<std::uint8_t>(i * 3),
                           r = static_cast<std::uint8_t>(i * 7 + 1);
                std::copy_n(std::array{b, g, r, a}.begin(), 4, &in[i * 4]);
                const std::uint8_t out_a = rule == AlphaRule::Opaque                 ? 255
                                           : rule == AlphaRule::RepairZero && a == 0 ? 255
                                                                                     : a;
                std::copy_n(std::array{r, g, b, out_a}.begin(), 4, &want[i * 4]);
            }
            std::vector<std::uint8_t> out(pixels * 4 + 4, 99);
            bgra_to_rgba(in, out, rule);
            EXPECT_EQ(out, want) << pixels << " pixels, rule " << static_cast<int>(rule);
            // This call overwrites its input, so it has to follow the two-buffer conversion that
            // reads the same pixels.
            bgra_to_rgba(in, rule);
            EXPECT_TRUE(std::equal(in.begin(), in.end(), want.begin())) << "in place";
        }
    }
}

TEST(BuildNumber, ParsesOnlyAPlainDecimal) {
    struct Case {
        std::u16string text;
        std::uint32_t build;
    };
    // Zero stands for failure. One leading plus is accepted, 4294967295 is the largest value that
    // fits, and one more gives 0 rather than wrapping. The text with an embedded NUL needs its
    // explicit length of 9, or the string would end at "7601" before the parser saw the rest.
    const Case cases[] = {
        {u"19045", 19045},
        {u"+9200", 9200},
        {u" 9200", 0},
        {u"", 0},
        {u"+", 0},
        {u"++9200", 0},
        {u"-9200", 0},
        {u"92a0", 0},
        {u"4294967295", 4294967295u},
        {u"4294967296", 0},
        {u"99999999999999999999", 0},
        {std::u16string(u"7601\0junk", 9), 7601},
        {std::u16string(u"\xD800"
                        u"1",
                        2),
         0},  // unpaired surrogate
    };
    for (const auto& c : cases) {
        EXPECT_EQ(parse_build_number(c.text), c.build) << c.text.size();
    }
}

TEST(CaptureError, HresultAndDisplayTexts) {
    EXPECT_EQ(static_cast<std::uint32_t>(hresult_from_win32(5)), 0x80070005u);
    // Only the low 16 bits of the code survive, so 0x12345678 contributes 0x5678 under the fixed
    // upper half 0x8007.
    EXPECT_EQ(static_cast<std::uint32_t>(hresult_from_win32(0x12345678)), 0x80075678u);
    EXPECT_EQ(CaptureError::message("Not found monitor").display(), "Not found monitor");
    EXPECT_EQ(CaptureError::os(hresult_from_win32(5), "Access is denied.").display(),
              "Access is denied. (0x80070005)");
}
