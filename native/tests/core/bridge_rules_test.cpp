// SPDX-License-Identifier: MIT
// The command table, argument decoding, the image protocol and the capture-ready payload.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "core/capture_payload.hpp"
#include "core/commands.hpp"
#include "core/image_protocol.hpp"
#include "core/save_name.hpp"

using namespace glimra::core;

// Checks the functions that turn command names, arguments and request paths into typed values, and
// those that turn results into payload text and file names. Most tests are tables of input and
// expected output run through one loop, with the input printed when a row fails. Decoders hand
// back either a value or an error text, so refusals are checked by their wording as well. Only the
// test that serves images keeps state between its steps: one AppState starts empty and is filled
// along the way, so the order of its lines matters.
TEST(Commands, LookupIsExactAndCaseSensitive) {
    for (const auto& entry : command_table) {
        // Fatal on purpose: the next line dereferences the pointer that was looked up.
        ASSERT_NE(find_command(entry.name), nullptr);
        EXPECT_EQ(find_command(entry.name)->name, entry.name);
    }
    // Near misses on each side of a real name: other case, a trailing space, one letter short or
    // long, a hyphen for the underscore. Trimming, prefix matching or case folding in the lookup
    // would let one of them through.
    for (const char* name : {"Copy_image", "copy_image ", "copy_imag", "", "copy-image",
                             "overlay_readyy", "COPY_IMAGE"}) {
        EXPECT_EQ(find_command(name), nullptr) << name;
    }
    EXPECT_EQ(find_command("copy_image")->form, ArgForm::RawBody);
    EXPECT_EQ(find_command("save_image")->runs_on, RunsOn::Background);
    EXPECT_EQ(find_command("start_scroll_capture")->form, ArgForm::JsonObject);
    EXPECT_EQ(find_command("hud_text")->runs_on, RunsOn::Main);
}

TEST(Commands, RawBodyRefusesJson) {
    EXPECT_EQ(raw_body(std::vector<std::uint8_t>{1, 2, 3}).value(),
              (std::vector<std::uint8_t>{1, 2, 3}));
    // The refusal depends on the kind of argument, not on its content: even an object that carries
    // a list of bytes is turned down.
    EXPECT_EQ(raw_body(Json::object()).error(), "expected raw PNG bytes");
    EXPECT_EQ(raw_body(Json::parse(R"({"bytes":[1,2]})")).error(), "expected raw PNG bytes");
}

TEST(Commands, ScrollAreaNeedsFourUnsigned32BitKeys) {
    // 4294967295 is 2^32 - 1, the largest value that fits; the refused table below tries
    // 4294967296 for `y`, one more.
    auto ok = decode_scroll_area(Json::parse(R"({"x":1,"y":2,"width":4294967295,"height":4})"));
    ASSERT_TRUE(ok.has_value()) << ok.error();
    EXPECT_EQ(ok->x, 1u);
    EXPECT_EQ(ok->width, 4294967295u);

    struct Case {
        const char* json;
        const char* needle;
    };
    // Nothing is converted to make it fit: 1.5 is not cut to 1, "1" is not parsed, and null does
    // not count as 0. The needle is the part of the message that must name the offending key.
    const Case refused[] = {
        {R"({"x":1,"y":2,"width":3})", "missing key `height`"},
        {R"({"x":-1,"y":2,"width":3,"height":4})", "`x`"},
        {R"({"x":1.5,"y":2,"width":3,"height":4})", "`x`"},
        {R"({"x":1,"y":4294967296,"width":3,"height":4})", "`y`"},
        {R"({"x":"1","y":2,"width":3,"height":4})", "`x`"},
        {R"({"x":null,"y":2,"width":3,"height":4})", "`x`"},
        {R"([1,2,3,4])", "expected a JSON object"},
    };
    for (const auto& c : refused) {
        auto area = decode_scroll_area(Json::parse(c.json));
        ASSERT_FALSE(area.has_value()) << c.json;
        EXPECT_NE(area.error().find(c.needle), std::string::npos) << area.error();
    }
    // The opposite of raw_body's refusal: here bytes are the wrong kind of argument.
    EXPECT_FALSE(decode_scroll_area(std::vector<std::uint8_t>{1}).has_value());
}

TEST(ImageProtocol, RoutesByTheFirstSevenCharacters) {
    struct Case {
        const char* path;
        ImageSource source;
        const char* type;
    };
    // "/frozen" and "/scroll" are both seven characters long, so whatever follows is ignored and
    // "/frozenX" still routes. "/froze?t=12345" is long enough but its first seven characters are
    // "/froze?", which match neither.
    const Case cases[] = {
        {"/frozen", ImageSource::Frozen, "image/bmp"},
        {"/frozen?t=1", ImageSource::Frozen, "image/bmp"},
        {"/frozenX", ImageSource::Frozen, "image/bmp"},
        {"/scroll", ImageSource::Scroll, "image/png"},
        {"/scroll?t=99", ImageSource::Scroll, "image/png"},
        {"/", ImageSource::None, "text/plain"},
        {"", ImageSource::None, "text/plain"},
        {"/froze", ImageSource::None, "text/plain"},
        {"/froze?t=12345", ImageSource::None, "text/plain"},
        {"frozen/", ImageSource::None, "text/plain"},
        {"/Frozen", ImageSource::None, "text/plain"},
        {"/other-image", ImageSource::None, "text/plain"},
    };
    for (const auto& c : cases) {
        const ImageRoute route = route_image_path(c.path);
        EXPECT_EQ(route.source, c.source) << c.path;
        EXPECT_EQ(route.content_type, c.type) << c.path;
    }
}

TEST(ImageProtocol, AnswersFromTheStateWithTheThreeHeaders) {
    AppState state;
    using Headers = std::vector<std::pair<std::string, std::string>>;
    // The headers are compared as a vector of pairs, so their order and number count, not just
    // their values.
    const auto headers = [](const char* type) {
        return Headers{{"Content-Type", type},
                       {"Cache-Control", "no-store"},
                       {"Access-Control-Allow-Origin", "*"}};
    };
    // With nothing stored yet, the two known paths answer just like unknown ones: 404 and a null
    // body, which a caller must not dereference.
    for (const char* path : {"/frozen", "/scroll", "/", "/x"}) {
        const SchemeResponse r = serve_image(state, path);
        EXPECT_EQ(r.status, 404) << path;
        EXPECT_EQ(r.body, nullptr) << path;
    }
    // The content type follows the path even on a 404, so it does not depend on whether an image
    // is stored.
    EXPECT_EQ(serve_image(state, "/frozen").headers, headers("image/bmp"));
    EXPECT_EQ(serve_image(state, "/").headers, headers("text/plain"));

    state.frozen_image_bytes.set(share_bytes({'B', 'M', 1}));
    // Sets the slot to a buffer of no bytes, which differs from never setting it but must give the
    // same 404.
    state.scroll_result.set(share_bytes({}));
    const SchemeResponse frozen = serve_image(state, "/frozen?t=5");
    EXPECT_EQ(frozen.status, 200);
    EXPECT_EQ(*frozen.body, (std::vector<std::uint8_t>{'B', 'M', 1}));
    EXPECT_EQ(frozen.headers, headers("image/bmp"));
    EXPECT_EQ(serve_image(state, "/scroll").status, 404);  // stored but empty
    // The same path turns from 404 to 200 once bytes are there, so the answer reflects the state
    // at the time of the request.
    state.scroll_result.set(share_bytes({0x89, 'P'}));
    EXPECT_EQ(serve_image(state, "/scroll").status, 200);
    EXPECT_EQ(serve_image(state, "/scroll").headers, headers("image/png"));
}

TEST(CapturePayload, PointerCoordinatesTruncateAndClamp) {
    // Truncation goes toward zero: -12.9 gives -12, where rounding down would give -13. NaN
    // becomes 0 and anything outside the 32-bit range stops at its nearest end. The limit has to
    // be applied before the conversion, since casting an out-of-range double to an integer is
    // undefined in C++.
    const std::pair<double, double> cases[] = {
        {12.9, 12},
        {-12.9, -12},
        {-0.5, 0},
        {std::nan(""), 0},
        {1e12, 2147483647},
        {-1e12, -2147483648.0},
        {std::numeric_limits<double>::infinity(), 2147483647},
    };
    for (auto [in, out] : cases) {
        EXPECT_EQ(pointer_coordinate(in), static_cast<std::int32_t>(out)) << in;
    }
}

TEST(CapturePayload, KeysInOrderAndTheShortestFloat) {
    // Whole strings are compared, so key order, the absence of spaces and the minus sign of a
    // monitor left of the origin are all fixed.
    EXPECT_EQ(capture_ready_payload(-2560, 0, 2560, 1440, 1.5f),
              R"({"x":-2560,"y":0,"width":2560,"height":1440,"scale":1.5})");
    // A whole scale keeps its ".0" and is not shortened to 1.
    EXPECT_EQ(capture_ready_payload(-1920, 0, 1920, 1080, 1.0f),
              R"({"x":-1920,"y":0,"width":1920,"height":1080,"scale":1.0})");
    // The optional last argument adds "frame" as the final key; without it the key is absent, not
    // null.
    EXPECT_EQ(capture_ready_payload(0, 0, 3840, 2160, 1.0f, 7),
              R"({"x":0,"y":0,"width":3840,"height":2160,"scale":1.0,"frame":7})");
    EXPECT_EQ(json_float(1.25f), "1.25");
    EXPECT_EQ(json_float(2880.0f / 1620.0f), "1.7777778");
    // 0.1f is not exactly 0.1; widened to double and printed in full precision it would show extra
    // digits such as 0.10000000149.
    EXPECT_EQ(json_float(0.1f), "0.1");
    // JSON has no way to write NaN or infinity as a number, so both become null.
    EXPECT_EQ(json_float(std::numeric_limits<float>::quiet_NaN()), "null");
    EXPECT_EQ(json_float(std::numeric_limits<float>::infinity()), "null");
    // Every shortest form reads back as the same float.
    for (float f : {1.7777777f, 3.3333333f, 1e-7f, 123456789.0f}) {
        EXPECT_EQ(std::stof(json_float(f)), f);
    }
}

TEST(SaveName, PrefixAndLocalTime) {
    std::tm t{};
    // std::tm counts years from 1900 and months from 0, so month 2 is March and must come out as
    // "03". Day 7, minute 5 and second 9 check the zero padding.
    t.tm_year = 2025 - 1900;
    t.tm_mon = 2;
    t.tm_mday = 7;
    t.tm_hour = 14;
    t.tm_min = 5;
    t.tm_sec = 9;
    EXPECT_EQ(proposed_file_name(region_prefix, t), "Glimra 2025-03-07 14-05-09.png");
    EXPECT_EQ(proposed_file_name(scroll_prefix, t), "Glimra scroll 2025-03-07 14-05-09.png");
}

TEST(SaveName, ATypedNameWithoutThePngExtensionGetsIt) {
    // The extension is looked for in the last path component only and compared without regard to
    // case; a name already ending in it keeps its own spelling. Otherwise ".png" is appended whole
    // and nothing is replaced, so "shot." becomes "shot..png". A name that is nothing but ".png"
    // counts as having no extension.
    const std::pair<const char*, const char*> cases[] = {
        {"/home/u/shot", "/home/u/shot.png"},
        {"/home/u/shot.png", "/home/u/shot.png"},
        {"/home/u/shot.PNG", "/home/u/shot.PNG"},
        {"/home/u/shot.Png", "/home/u/shot.Png"},
        {"/home/u/shot.", "/home/u/shot..png"},
        {"/home/u/v1.2 notes", "/home/u/v1.2 notes.png"},
        {"/home/u/photo.jpg", "/home/u/photo.jpg.png"},  // what it holds is a PNG all the same
        {"/home/u/.png", "/home/u/.png.png"},
        {"/home/u.png/shot", "/home/u.png/shot.png"},
        {"shot", "shot.png"},
    };
    for (const auto& [typed, saved] : cases) {
        EXPECT_EQ(with_extension(typed, "png"), saved) << typed;
    }
}
