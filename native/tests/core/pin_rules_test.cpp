// SPDX-License-Identifier: MIT
// Pins: the request bodies, the zoom steps and where a zoomed window goes, the pin store and
// its image path, and the names of the files handed to other programs.
#include <gtest/gtest.h>

#include "core/app_state.hpp"
#include "core/image_protocol.hpp"
#include "core/pin_commands.hpp"
#include "core/save_name.hpp"

using namespace glimra::core;

// Checks pin handling as plain functions and data, with no window: request bodies are decoded,
// zoom steps and window corners are computed, and a store is filled and read back through the
// image route. The decoders return either a value or an error text, so refused input is judged by
// the command and key its message names. Each test builds its own input. Order matters in the
// store test, where later numbers and responses follow from the earlier adds and removes.
TEST(PinRequest, ThePlaceComesFirstAsTwoLittleEndianNumbers) {
    // The low byte leads: 0x2D + 0x01 * 256 = 301. The second number sets its highest byte as
    // well, so dropping or swapping bytes shows.
    auto request = decode_pin_request({0x2D, 0x01, 0, 0, 0xCB, 0, 0, 0x01, 0x89, 'P', 'N', 'G'});
    ASSERT_TRUE(request.has_value()) << request.error();
    EXPECT_EQ(request->x, 301u);
    EXPECT_EQ(request->y, 0x010000CBu);
    EXPECT_EQ(request->png, (std::vector<std::uint8_t>{0x89, 'P', 'N', 'G'}));
    // Eight bytes are a complete place with no image behind it, which decoding accepts; seven
    // can't hold both numbers and are refused.
    EXPECT_TRUE(decode_pin_request(std::vector<std::uint8_t>(8, 0)).value().png.empty());
    EXPECT_FALSE(decode_pin_request({1, 2, 3, 4, 5, 6, 7}).has_value());
}

TEST(PinRequest, ArgumentsAreCheckedBeforeAnythingRuns) {
    EXPECT_EQ(decode_pin_number("copy_pin", Json{{"pin", 4294967295u}}).value(), 4294967295u);
    auto zoom = decode_pin_zoom(Json::parse(R"({"pin":2,"notches":-3,"fx":0,"fy":1})"));
    ASSERT_TRUE(zoom.has_value()) << zoom.error();
    EXPECT_EQ(zoom->pin, 2u);
    EXPECT_EQ(zoom->notches, -3);
    EXPECT_EQ(zoom->fy, 1.0);

    struct Case {
        const char* json;
        const char* needle;
    };
    // Each body breaks one rule, so the needle tells which check refused it. The ends 0 and 1 of
    // `fx` and `fy` are valid, as decoded above.
    const Case refused[] = {
        {R"({"notches":1,"fx":0.5,"fy":0.5})", "missing key `pin`"},
        {R"({"pin":-1,"notches":1,"fx":0.5,"fy":0.5})", "`pin`"},
        {R"({"pin":1,"fx":0.5,"fy":0.5})", "missing key `notches`"},
        {R"({"pin":1,"notches":1.5,"fx":0.5,"fy":0.5})", "`notches`"},
        {R"({"pin":1,"notches":1001,"fx":0.5,"fy":0.5})", "`notches`"},
        {R"({"pin":1,"notches":"1","fx":0.5,"fy":0.5})", "`notches`"},
        {R"({"pin":1,"notches":1,"fx":1.5,"fy":0.5})", "`fx`"},
        {R"({"pin":1,"notches":1,"fx":0.5,"fy":-0.1})", "`fy`"},
        {R"({"pin":1,"notches":1,"fx":0.5})", "missing key `fy`"},
        {R"([1])", "expected a JSON object"},
    };
    for (const auto& c : refused) {
        auto decoded = decode_pin_zoom(Json::parse(c.json));
        ASSERT_FALSE(decoded.has_value()) << c.json;
        EXPECT_NE(decoded.error().find(c.needle), std::string::npos) << decoded.error();
        EXPECT_NE(decoded.error().find("`zoom_pin`"), std::string::npos) << decoded.error();
    }
    // The message carries the command name passed in, so the shared decoder still tells the caller
    // which command failed.
    EXPECT_NE(decode_pin_number("close_pin", std::vector<std::uint8_t>{1})
                  .error()
                  .find("`close_pin`: expected a JSON object"),
              std::string::npos);
}

TEST(PinZoom, StepsGoThroughTheTableWithinTheWindowBounds) {
    struct Case {
        const char* what;
        std::size_t from;
        std::int32_t notches;
        std::uint32_t width, height;
        std::uint32_t percent;
    };
    // The bounds apply to the zoomed size, but 100 % stays reachable for a pin that starts outside
    // them. A 20 px side stops at 80 %, exactly 16 px. A 10 px pin comes back to 100 % and no
    // lower, and a 9000 px one returns to 100 % and no higher.
    const Case cases[] = {
        {"one notch in", pin_zoom_unzoomed, 1, 400, 300, 110},
        {"one notch out", pin_zoom_unzoomed, -1, 400, 300, 90},
        {"no notch", pin_zoom_unzoomed, 0, 400, 300, 100},
        {"to the top of the table", pin_zoom_unzoomed, 1000, 100, 100, 800},
        {"to the bottom of the table", pin_zoom_unzoomed, -1000, 1000, 1000, 25},
        {"a whole 4K monitor stops at 200 %", pin_zoom_unzoomed, 50, 3840, 2160, 200},
        {"a small pin stops above 16 px", pin_zoom_unzoomed, -50, 20, 40, 80},
        {"a pin under 16 px grows", pin_zoom_unzoomed, 2, 10, 10, 125},
        {"and comes back to 100 %", 9, -50, 10, 10, 100},
        {"a pin beyond the bound shrinks", pin_zoom_unzoomed, -1, 9000, 100, 90},
        {"and comes back to 100 %", 3, 50, 9000, 100, 100},
    };
    for (const auto& c : cases) {
        // A step is an index into the table, so it is looked up before it is compared with a
        // percentage.
        EXPECT_EQ(pin_zoom_levels[step_pin_zoom(c.from, c.notches, c.width, c.height)], c.percent)
            << c.what;
    }
}

TEST(PinZoom, WindowSizesRoundAndTheCornerKeepsThePointUnderThePointer) {
    EXPECT_EQ(pin_window_size(417, 255, pin_zoom_unzoomed), (std::pair{417u, 255u}));
    EXPECT_EQ(pin_window_size(417, 255, 7), (std::pair{459u, 281u}));  // 458.7, 280.5
    EXPECT_EQ(pin_window_size(1, 3, 0), (std::pair{1u, 1u}));          // never 0
    // The corner is the pointer minus its fraction of the new size: 601 - 0.25 * 459 = 486.25
    // gives 486, and 403 - 0.2 * 281 = 346.8 gives 347.
    EXPECT_EQ(pin_anchored_corner(601, 403, 0.25, 0.2, 459, 281), (std::pair{486, 347}));
    EXPECT_EQ(pin_anchored_corner(10, 10, 1, 1, 100, 50), (std::pair{-90, -40}));
    // Results beyond 32 bits are clamped first, because converting an out-of-range double to an
    // integer is undefined.
    EXPECT_EQ(pin_anchored_corner(-2e12, 3e12, 0, 0, 1, 1),
              (std::pair{std::numeric_limits<std::int32_t>::min(),
                         std::numeric_limits<std::int32_t>::max()}));
}

TEST(PinStore, NumbersCountUpAndAreNotUsedTwice) {
    AppState state;
    EXPECT_EQ(state.pins.add({share_bytes({1}), 1, 1}), 1u);
    EXPECT_EQ(state.pins.add({share_bytes({2}), 1, 1}), 2u);
    EXPECT_TRUE(state.pins.remove(2));
    EXPECT_FALSE(state.pins.remove(2));
    // Pin 2 is gone, yet its number stays retired, so a late request for it can't reach a
    // different image.
    EXPECT_EQ(state.pins.add({share_bytes({3}), 1, 1}), 3u);
    EXPECT_EQ(state.pins.numbers(), (std::vector<std::uint32_t>{1, 3}));
    EXPECT_TRUE(state.pins.set_zoom(3, 9));
    EXPECT_EQ(state.pins.find(3)->zoom, 9u);
    EXPECT_FALSE(state.pins.set_zoom(2, 9));
    EXPECT_EQ(pin_label(3), "pin-3");

    // Served at "/pin/N" while there, 404 before and after; other shapes are not pins.
    EXPECT_EQ(serve_image(state, "/pin/3").status, 200);
    // The query is ignored when the pin is looked up; the byte 3 is what was stored for this pin.
    EXPECT_EQ(*serve_image(state, "/pin/3?t=9").body, (std::vector<std::uint8_t>{3}));
    EXPECT_EQ(serve_image(state, "/pin/3").headers.front().second, "image/png");
    EXPECT_EQ(serve_image(state, "/pin/2").status, 404);
    // Ten digits are refused by length, while nine, leading zeros included, still parse and fit 32
    // bits.
    for (const char* path : {"/pin/", "/pin/x", "/pin/3x", "/pin/1234567890", "/pin3", "/pins/3"}) {
        EXPECT_EQ(route_image_path(path).source, ImageSource::None) << path;
    }
    EXPECT_EQ(route_image_path("/pin/000000003").pin, 3u);
}

TEST(HandoffNames, NumberedNamesAndOnlyThoseCountAsOurs) {
    std::tm t{};
    // std::tm counts years from 1900 and months from 0, so 125 and 2 mean March 2025.
    t.tm_year = 125;
    t.tm_mon = 2;
    t.tm_mday = 7;
    t.tm_hour = 14;
    t.tm_min = 5;
    t.tm_sec = 9;
    EXPECT_EQ(numbered_file_name(region_prefix, t, 1), "Glimra 2025-03-07 14-05-09.png");
    EXPECT_EQ(numbered_file_name(region_prefix, t, 12), "Glimra 2025-03-07 14-05-09 (12).png");
    for (const unsigned n : {1u, 2u, 100u}) {
        EXPECT_TRUE(is_numbered_file_name(region_prefix, numbered_file_name(region_prefix, t, n)));
    }
    // Near misses: each differs from a real name in one place, such as a missing digit, an empty
    // number or a trailing suffix, so a loose prefix match would fail here.
    for (const char* name :
         {"Glimra.png", "Glimra 2025-03-07 14-05-09.png.part", "notes.png",
          "Glimra scroll 2025-03-07 14-05-09.png", "Glimra 2025-03-07 14-05-09 ().png",
          "Glimra 2025-03-07 14-05-09 (x).png", "Glimra 2025-3-07 14-05-09.png",
          ".Glimra 2025-03-07 14-05-09.png", "Glimra 2025-03-07 14:05:09.png"}) {
        EXPECT_FALSE(is_numbered_file_name(region_prefix, name)) << name;
    }
}
