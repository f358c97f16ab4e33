// SPDX-License-Identifier: MIT
// Pins on the fake desktop and the headless shell.
#include "app/capture_flow.hpp"
#include "core/png.hpp"
#include "pin_fixture.hpp"

using namespace glimra;
using core::Json;
using glimra::apptest::pin_body;
using glimra::apptest::PinTest;

namespace {

// The header's place is relative to the captured monitor: 7, 9 is the area SetUp cut from column
// 40 + 7, row 9 of the whole desktop picture, so the pin lands on the pixels it shows.
TEST_F(PinTest, APinOpensOverItsAreaOnceItsPageIsReadyAndServesItsImage) {
    // Counted after SetUp's capture, so that the list below holds only what pin_image asked of the
    // shell.
    const auto before = shell.requests().size();
    ASSERT_EQ(shell.invoke("pin_image", pin_body(7, 9, png)).value(), nullptr);
    EXPECT_TRUE(overlay_hidden_and_told());  // as after a copy
    auto pin = shell.window("pin-1");
    ASSERT_TRUE(pin);
    EXPECT_FALSE(pin->visible);
    EXPECT_EQ(pin->config.page, "pin.html?pin=1");
    EXPECT_TRUE(pin->config.moved_by_dragging);
    EXPECT_FALSE(pin->config.decorations);
    EXPECT_TRUE(pin->config.skip_taskbar);
    // The order is part of the check: the overlay goes first, and the pin is sized and placed
    // while still hidden. No "show pin-1" may appear before pin_ready.
    EXPECT_EQ(requests_since(before),
              (std::vector<std::string>{"hide overlay", "create pin-1", "size pin-1 5 4",
                                        "position pin-1 7 9", "hide overlay", "size overlay 1 1"}));

    // Compressed here, the same pixels.
    const auto served = shell.fetch("glim", "/pin/1?t=1");
    EXPECT_EQ(served.status, 200);
    EXPECT_EQ(served.headers.front().second, "image/png");
    // Compared after decoding, because the same pixels can be compressed to different PNG bytes.
    EXPECT_EQ(core::decode_png(*served.body).value().pixels, image.pixels);

    // The page reports itself by number, and only this makes the window visible, on top and
    // focused.
    ASSERT_EQ(shell.invoke("pin_ready", Json{{"pin", 1u}}).value(), nullptr);
    pin = shell.window("pin-1");
    EXPECT_TRUE(pin->visible && pin->on_top && pin->focused);

    // A second one beside it counts on.
    app::capture_flow(*app);
    shell.invoke("overlay_ready");
    ASSERT_TRUE(shell.invoke("pin_image", pin_body(0, 0, png)).has_value());
    EXPECT_TRUE(shell.window("pin-2"));
    EXPECT_TRUE(shell.window("pin-1")->visible);
    // The first pin is still open, so the second gets the next number and both stay listed.
    EXPECT_EQ(app->state.pins.numbers(), (std::vector<std::uint32_t>{1, 2}));
}

TEST_F(PinTest, ABadPinRequestChangesNothingOrBringsTheOverlayBack) {
    // Three bytes cannot hold the place header, which takes eight: two 32-bit numbers, low byte
    // first.
    EXPECT_NE(shell.invoke("pin_image", std::vector<std::uint8_t>{1, 2, 3}).error().find("place"),
              std::string::npos);
    EXPECT_TRUE(shell.window("overlay")->visible);  // refused before anything was hidden

    struct Case {
        const char* what;
        std::vector<std::uint8_t> body;
        const char* error;
    };
    // The image is 5 x 4 and the monitor 64 x 48, so 60 + 5 = 65 and 45 + 4 = 49 are each one too
    // many. 0xFFFFFFFF + 5 would wrap to 4 in 32 bits and seem to fit. The last case has a valid
    // place, which leaves the image as the only reason to refuse.
    const Case refused[] = {
        {"beyond the right edge", pin_body(60, 0, png),
         "the area lies outside the captured monitor"},
        {"beyond the bottom", pin_body(0, 45, png), "the area lies outside the captured monitor"},
        {"far beyond", pin_body(0xFFFFFFFF, 0, png), "the area lies outside the captured monitor"},
        {"not a PNG", pin_body(0, 0, {1, 2, 3}), "the image could not be read"},
    };
    // The cases share SetUp's one capture, so a refusal must also leave that capture usable for
    // the next request.
    for (const auto& c : refused) {
        const auto answer = shell.invoke("pin_image", c.body);
        ASSERT_FALSE(answer.has_value()) << c.what;
        EXPECT_NE(answer.error().find(c.error), std::string::npos)
            << c.what << ": " << answer.error();
        EXPECT_TRUE(shell.window("overlay")->visible) << c.what;
        EXPECT_FALSE(shell.has_window("pin-1")) << c.what;
    }
    EXPECT_TRUE(app->state.pins.numbers().empty());
    EXPECT_FALSE(shell.invoke("pin_image", Json::object()).has_value());
}

TEST_F(PinTest, CopyZoomAndCloseActOnTheNamedPin) {
    ASSERT_TRUE(shell.invoke("pin_image", pin_body(7, 9, png)).has_value());
    ASSERT_TRUE(shell.invoke("pin_ready", Json{{"pin", 1u}}).has_value());

    ASSERT_EQ(shell.invoke("copy_pin", Json{{"pin", 1u}}).value(), nullptr);
    ASSERT_TRUE(fake.desktop.clipboard());
    EXPECT_EQ(fake.desktop.clipboard()->pixels, image.pixels);
    EXPECT_EQ(fake.desktop.notifications().back(), "Glimra: Copied 5 x 4 to the clipboard");

    // Zooms step through the table and keep the point under the pointer where it is.
    fake.input.pointer = std::pair{20.0, 30.0};
    // Taken after the pin is open, so only the zoom's own size and position requests are compared.
    const auto before = shell.requests().size();
    const Json in{{"pin", 1u}, {"notches", 3}, {"fx", 0.5}, {"fy", 0.25}};
    EXPECT_EQ(shell.invoke("zoom_pin", in).value(), (Json{{"zoom", 150}}));
    // 5 x 4 at 150 % is 8 x 6 (halves round up); its corner 20 - 4, 30 - 1.5.
    EXPECT_EQ(requests_since(before),
              (std::vector<std::string>{"size pin-1 8 6", "position pin-1 16 29"}));
    // Far more notches than the table has steps: the zoom stops at its lowest allowed entry
    // instead of failing.
    const Json out{{"pin", 1u}, {"notches", -100}, {"fx", 0}, {"fy", 0}};
    EXPECT_EQ(shell.invoke("zoom_pin", out).value(), (Json{{"zoom", 100}}))
        << "below 100 % the window would be under 16 px across";

    EXPECT_EQ(shell.invoke("copy_pin", Json{{"pin", 7u}}).error(), "no pin 7");
    EXPECT_EQ(shell.invoke("close_pin", Json{{"pin", 1u}}).value(), nullptr);
    // The window is looked for only once the shell has worked through its pending events.
    shell.pump();
    EXPECT_FALSE(shell.has_window("pin-1"));
    EXPECT_EQ(shell.fetch("glim", "/pin/1").status, 404);  // its image is gone too
    EXPECT_EQ(shell.invoke("close_pin", Json{{"pin", 1u}}).error(), "no pin 1");
    EXPECT_EQ(shell.invoke("zoom_pin", in).error(), "no pin 1");
}

// The close comes from outside, without close_pin, and before pin_ready, so a pin that was never
// shown must be cleaned up as well.
TEST_F(PinTest, APinTheWindowManagerClosesFreesItsImage) {
    ASSERT_TRUE(shell.invoke("pin_image", pin_body(0, 0, png)).has_value());
    shell.user_closes("pin-1");
    EXPECT_TRUE(app->state.pins.numbers().empty());
    EXPECT_EQ(shell.fetch("glim", "/pin/1").status, 404);
}

// A plain TEST, because PinTest's SetUp would already have made a capture. The app is declared
// last and so destroyed before the shell and the fakes it was started with.
TEST(PinNoCapture, APinNeedsACapture) {
    platform::fake::FakePlatform fake;
    shell::headless::HeadlessShell shell;
    auto app = app::start(shell, fake.services());
    ASSERT_TRUE(app.has_value());
    // A readable image at a place that fits, so that the lack of a capture is the only thing left
    // to refuse.
    const auto png = core::encode_png(core::RgbaImage{1, 1, {1, 2, 3, 255}}).value();
    EXPECT_EQ(shell.invoke("pin_image", pin_body(0, 0, png)).error(), "nothing captured");
    shell.shut_down();
}

}  // namespace
