// SPDX-License-Identifier: MIT
// Page input before any command sees it: the message, its depth and raw-body read sizes.
#include <gtest/gtest.h>

#include <string>

#include "core/bridge_message.hpp"
#include "core/limits.hpp"

using namespace glimra::core;

namespace {

std::string nested(std::size_t depth, const std::string& inner = "1") {
    return std::string(depth, '[') + inner + std::string(depth, ']');
}

}  // namespace

TEST(BridgeMessage, TakesCommandAndArgumentsAndRefusesOtherShapes) {
    auto call = parse_bridge_message(R"({"cmd":"start_scroll_capture","args":{"x":1}})");
    ASSERT_TRUE(call.has_value()) << call.error();
    EXPECT_EQ(call->command, "start_scroll_capture");
    EXPECT_EQ(call->args, Json::parse(R"({"x":1})"));
    EXPECT_EQ(parse_bridge_message(R"({"cmd":"hud_text"})")->args, Json::object());

    for (const char* bad : {"", "not json", "[]", R"({"cmd":1})", R"({"args":{}})", "{\"cmd\":"}) {
        SCOPED_TRACE(bad);
        EXPECT_EQ(parse_bridge_message(bad).error(), "malformed bridge message");
    }
}

TEST(BridgeMessage, DeepNestingIsRefusedBeforeParsingAndNeverEchoed) {
    const std::string deep =
        R"({"cmd":"start_scroll_capture","args":{"x":)" + nested(100000) + "}}";
    auto call = parse_bridge_message(deep);
    ASSERT_FALSE(call.has_value());
    EXPECT_EQ(call.error(), "the command's arguments are nested too deeply");

    // The limit counts levels, and brackets inside strings are text, not levels.
    EXPECT_TRUE(json_depth_within(nested(max_json_depth), max_json_depth));
    EXPECT_FALSE(json_depth_within(nested(max_json_depth + 1), max_json_depth));
    EXPECT_TRUE(json_depth_within("\"" + std::string(1000, '[') + "\"", 1));
    EXPECT_TRUE(json_depth_within(R"(["\"[[[["])", 1));
    EXPECT_TRUE(json_depth_within(std::string(50, ']'), 1));

    // A deep value that passes the depth check is still named by its kind only.
    auto args = parse_bridge_message(R"({"cmd":"x","args":{"x":)" + nested(20) +
                                     R"(,"y":2,"width":3,"height":4}})");
    ASSERT_TRUE(args.has_value());
    auto area = decode_scroll_area(args->args);
    ASSERT_FALSE(area.has_value());
    EXPECT_EQ(area.error().find('['), std::string::npos) << area.error();
    EXPECT_NE(area.error().find("type array"), std::string::npos) << area.error();
}

TEST(BridgeMessage, BodyReadsFollowTheBytesThatArriveNotTheDeclaredLength) {
    constexpr std::size_t mb = std::size_t{1} << 20;
    struct Case {
        std::size_t filled, declared, want;
    };
    const Case cases[] = {
        {0, 100, 100},              // a small body in one read
        {0, 30 * mb, mb},           // a large declared body starts with one chunk...
        {mb, 30 * mb, mb},          // ...and grows with what has arrived
        {8 * mb, 30 * mb, 8 * mb},  //
        {16 * mb, 30 * mb, 14 * mb},
        {0, 2147483647, mb},  // a lie costs one chunk, not the declared size
        {100, 100, 4096},     // the declared bytes are in: a small read finds the end
        {0, 0, mb},           // nothing declared
        {5 * mb, 0, mb},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.filled) + " of " + std::to_string(c.declared));
        EXPECT_EQ(next_body_read(c.filled, c.declared), c.want);
    }
    EXPECT_NE(body_too_large_error().find(std::to_string(max_raw_body_bytes)), std::string::npos);
}

TEST(ExportBodyLimit, HoldsThePagesLargestExportOfTheMonitorAndLittleMore) {
    // The overlay page's stored PNG of a whole monitor with alpha (src/lib/stored_png.js),
    // with a pin's place before it.
    const auto page_export = [](std::uint64_t w, std::uint64_t h) {
        const std::uint64_t raw = (4 * w + 1) * h;
        const std::uint64_t blocks = (raw + 65534) / 65535;
        const std::uint64_t chunks = (blocks + 14) / 15;
        return 8 + 8 + 25 + 12 * chunks + 2 + raw + 5 * blocks + 4 + 12;
    };
    const std::pair<std::uint32_t, std::uint32_t> monitors[] = {
        {1, 1}, {64, 48}, {1366, 768}, {1920, 1080}, {2560, 1440}, {3840, 2160}, {5120, 2880}};
    for (auto [w, h] : monitors) {
        SCOPED_TRACE(std::to_string(w) + " x " + std::to_string(h));
        EXPECT_GE(export_body_limit(w, h), page_export(w, h));
        EXPECT_LE(export_body_limit(w, h), page_export(w, h) * 1.001 + 4096);
    }
    // 500 MB is far beyond any monitor's export; no monitor lifts the cap.
    EXPECT_LT(export_body_limit(3840, 2160), std::size_t{40} << 20);
    EXPECT_EQ(export_body_limit(16384, 16384), max_raw_body_bytes);
    EXPECT_EQ(body_too_large_error(1234), "the request body is larger than 1234 bytes");
}
