// SPDX-License-Identifier: MIT
// The capture flow and the overlay's life on the fake desktop.
#include "app/capture_flow.hpp"

#include <algorithm>
#include <array>
#include <tuple>

#include "app/config.hpp"
#include "app/desktop_entry_points.hpp"

#include <filesystem>
#include <fstream>

#include "app_fixture.hpp"
#include "core/bmp.hpp"
#include "core/png.hpp"

using namespace glimra;
using glimra::apptest::AppTest;

namespace {

std::vector<std::string> window_requests_since(std::vector<std::string> all, std::size_t from) {
    return {all.begin() + static_cast<std::ptrdiff_t>(from), all.end()};
}

}  // namespace

TEST_F(AppTest, FreezesTheMonitorUnderThePointerAndPlacesTheHiddenOverlay) {
    fake.input.pointer = std::pair{-5.7, 3.2};  // truncates to (-5, 3): the left monitor
    const auto before = shell.requests().size();
    app::capture_flow(*app);

    const auto frozen = app->state.frozen_capture.get();
    ASSERT_TRUE(frozen.has_value());
    EXPECT_EQ(frozen->x, -40);
    EXPECT_EQ(frozen->width, 40u);
    EXPECT_EQ(frozen->height, 30u);
    EXPECT_EQ(frozen->image.to_rgba().pixels,
              apptest::crop(apptest::desktop_pattern(104, 48), 0, 0, 40, 30));
    // No BMP of them until a page loads the image through the scheme.
    EXPECT_TRUE(core::is_empty(app->state.frozen_image_bytes.get()));

    // Position first, then size, both in physical pixels; then the frozen image goes on
    // screen natively, dimmed as the page dims it, before the page has drawn anything.
    EXPECT_EQ(window_requests_since(shell.requests(), before),
              (std::vector<std::string>{"position overlay -40 0", "size overlay 40 30",
                                        "backdrop overlay 40 30", "show overlay",
                                        "on-top overlay true", "focus overlay"}));
    const auto w = shell.window("overlay");
    EXPECT_TRUE(w->visible && w->on_top && w->focused);
    EXPECT_EQ(w->backdrop.rows, frozen->image.rows);  // the very rows, not a copy
    EXPECT_EQ((std::tuple{w->tint.r, w->tint.g, w->tint.b, w->tint.alpha}),
              (std::tuple{10, 14, 25, 0.48}));
    ASSERT_EQ(shell.emitted().size(), 1u);
    EXPECT_EQ(shell.emitted()[0].event, "capture-ready");
    EXPECT_EQ(shell.emitted()[0].payload, R"({"x":-40,"y":0,"width":40,"height":30,"scale":1.0})");

    // Asked for, the BMP is a file around those pixels, made once.
    const auto served = app::serve_image(*app, "/frozen");
    ASSERT_EQ(served.status, 200);
    ASSERT_EQ(served.body->size(), core::bgrx_bmp_size(40, 30).value());
    const auto rows = frozen->image.pixels();
    EXPECT_TRUE(
        std::equal(rows.begin(), rows.end(), served.body->begin() + core::bgrx_bmp_pixel_offset));
    EXPECT_EQ(app::serve_image(*app, "/frozen").body, served.body);
}

TEST_F(AppTest, WarmingAtStartShowsAndStoresNothingAndStopsOnceACaptureIsMade) {
    fake.input.pointer = std::pair{-5.0, 3.0};  // the left monitor
    auto before = shell.requests().size();
    app::warm_overlay(*app);
    shell.pump();
    // Placed and sized like the first capture, the native picture made and dropped while
    // hidden; nothing shown, told or stored, so the image protocol still has no frozen image.
    EXPECT_EQ(window_requests_since(shell.requests(), before),
              (std::vector<std::string>{"position overlay -40 0", "size overlay 40 30",
                                        "backdrop overlay 40 30", "drop-backdrop overlay",
                                        "backdrop overlay 40 30", "drop-backdrop overlay"}));
    EXPECT_FALSE(shell.window("overlay")->visible);
    EXPECT_FALSE(shell.window("overlay")->backdrop.rows);
    EXPECT_TRUE(shell.emitted().empty());
    EXPECT_FALSE(app->state.frozen_capture.get().has_value());
    EXPECT_EQ(app::serve_image(*app, "/frozen").status, 404);

    // The first capture after it is a capture like any other.
    app::capture_flow(*app);
    ASSERT_TRUE(app->state.frozen_capture.get().has_value());
    EXPECT_EQ(app->state.frozen_capture.get()->image.to_rgba().pixels,
              apptest::crop(apptest::desktop_pattern(104, 48), 0, 0, 40, 30));
    EXPECT_TRUE(shell.window("overlay")->visible);

    // Once a capture has been made (a `--capture` start runs before the warming), or while the
    // overlay is up, it does nothing.
    before = shell.requests().size();
    app::warm_overlay(*app);
    app::hide_overlay(*app);
    const auto hidden = shell.requests().size();
    app::warm_overlay(*app);
    shell.pump();
    EXPECT_EQ(window_requests_since(shell.requests(), before),
              (std::vector<std::string>{"hide overlay", "size overlay 1 1"}));
    EXPECT_EQ(shell.requests().size(), hidden);
}

TEST_F(AppTest, TheHiddenOverlayShrinksAfterThePageHeardAndTheNextCaptureSizesItAgain) {
    fake.input.pointer = std::pair{10.0, 10.0};  // the primary monitor, 64 x 48
    app::capture_flow(*app);
    auto before = shell.requests().size();
    const auto events = shell.emitted().size();
    app::hide_overlay(*app);
    // Hidden first and the page told, so it never lays out small on screen or before it
    // knows the capture has ended.
    EXPECT_EQ(window_requests_since(shell.requests(), before),
              (std::vector<std::string>{"hide overlay", "size overlay 1 1"}));
    ASSERT_EQ(shell.emitted().size(), events + 1);
    EXPECT_EQ(shell.emitted().back().event, "overlay-hidden");

    before = shell.requests().size();
    app::capture_flow(*app);
    EXPECT_EQ(window_requests_since(shell.requests(), before),
              (std::vector<std::string>{"position overlay 0 0", "size overlay 64 48",
                                        "backdrop overlay 64 48", "show overlay",
                                        "on-top overlay true", "focus overlay"}));

    // Set aside for a save dialog, it keeps its size: it comes back as it was.
    before = shell.requests().size();
    ASSERT_TRUE(app::set_overlay_aside(*app));
    ASSERT_TRUE(app::bring_overlay_back(*app));
    EXPECT_EQ(window_requests_since(shell.requests(), before),
              (std::vector<std::string>{"hide overlay", "show overlay", "on-top overlay true",
                                        "focus overlay"}));
}

TEST_F(AppTest, ACaptureWhileTheOverlayWarmsEndsTheWarmingAndShowsItsOwnImage) {
    // Grabbed; its pictures wait for the loop.
    app::warm_overlay(*app);
    fake.input.pointer = std::pair{10.0, 10.0};  // the primary monitor
    app::capture_flow(*app);
    const auto before = shell.requests().size();
    shell.pump();
    EXPECT_EQ(shell.requests().size(), before);  // no picture of the warming over the capture
    const auto w = shell.window("overlay");
    EXPECT_TRUE(w->visible);
    EXPECT_EQ(w->backdrop.rows, app->state.frozen_capture.get()->image.rows);
    EXPECT_EQ(app->state.frozen_capture.get()->x, 0);
}

TEST_F(AppTest, OverlayReadyHandsTheScreenToThePageThatLoadedThisCapture) {
    app::capture_flow(*app);
    auto before = shell.requests().size();
    // A ready before the page has asked for this capture's image speaks for an older one.
    EXPECT_EQ(shell.invoke("overlay_ready").value(), nullptr);
    EXPECT_EQ(shell.requests().size(), before);
    EXPECT_EQ(app::serve_image(*app, "/frozen?t=1").status, 200);
    EXPECT_EQ(shell.invoke("overlay_ready").value(), nullptr);
    EXPECT_EQ(window_requests_since(shell.requests(), before),
              (std::vector<std::string>{"drop-backdrop overlay"}));
    EXPECT_FALSE(shell.window("overlay")->backdrop.rows);

    // Closed before the page was ready: its ready must not bring the overlay back.
    app::capture_flow(*app);
    EXPECT_EQ(app::serve_image(*app, "/frozen").status, 200);
    shell.invoke("close_overlay");
    before = shell.requests().size();
    shell.invoke("overlay_ready");
    EXPECT_EQ(shell.requests().size(), before);
    EXPECT_FALSE(shell.window("overlay")->visible);
}

// Where the page takes frames in shared memory: numbered, sent once the window shows, and a
// ready counts only once the page has this capture's pixels.
TEST_F(AppTest, SharedPixelsGoOnceShownAndTheReadyCountsOnlyOnceThePageHasThem) {
    shell.frames_shared = true;
    fake.input.pointer = std::pair{10.0, 10.0};  // the primary monitor
    app::capture_flow(*app);
    auto sent = shell.emitted();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].event, "capture-ready");
    EXPECT_EQ(sent[0].payload, R"({"x":0,"y":0,"width":64,"height":48,"scale":1.5,"frame":1})");
    EXPECT_EQ((std::tuple{sent[1].event, sent[1].payload, sent[1].window, sent[1].frame_width,
                          sent[1].frame_height}),
              (std::tuple{std::string("frozen-frame"), std::string(R"({"frame":1})"),
                          std::string("overlay"), 64u, 48u}));
    EXPECT_TRUE(shell.window("overlay")->visible);
    auto before = shell.requests().size();
    EXPECT_EQ(shell.invoke("overlay_ready").value(), nullptr);  // an older capture's
    EXPECT_EQ(shell.requests().size(), before);
    shell.hand_frames();
    shell.invoke("overlay_ready");
    EXPECT_EQ(window_requests_since(shell.requests(), before),
              (std::vector<std::string>{"drop-backdrop overlay"}));

    // Pixels of an earlier capture that reach the page late do not speak for this one.
    app::hide_overlay(*app);
    app::capture_flow(*app);
    app::hide_overlay(*app);
    app::capture_flow(*app);
    EXPECT_EQ(shell.emitted().back().payload, R"({"frame":3})");
    before = shell.requests().size();
    shell.hand_frames();  // frames 2 and 3, in order
    shell.invoke("overlay_ready");
    EXPECT_EQ(window_requests_since(shell.requests(), before),
              (std::vector<std::string>{"drop-backdrop overlay"}));
}

TEST_F(AppTest, ANewCaptureReusesAFreeBufferButNeverOneStillHeld) {
    auto capture = [&] {
        shell.invoke("close_overlay");
        app::capture_flow(*app);
        return app->state.frozen_capture.get()->image.rows;
    };
    constexpr std::size_t size = 64 * 48 * 4;  // the primary monitor's frame
    auto first = capture();
    const std::vector<std::uint8_t> first_bytes(first.get(), first.get() + size);
    const auto* first_data = first.get();
    const auto second = capture();
    EXPECT_NE(second.get(), first_data);

    // Every buffer is held (a reader still has the first): the new capture touches none.
    auto other = apptest::desktop_pattern(104, 48);
    for (std::size_t i = 0; i < other.pixels.size(); ++i) {
        if (i % 4 != 3) other.pixels[i] = static_cast<std::uint8_t>(~other.pixels[i]);
    }
    fake.screen.set_desktop(other, -40, 0);
    EXPECT_NE(capture().get(), first_data);
    EXPECT_EQ(std::vector<std::uint8_t>(first.get(), first.get() + size), first_bytes);

    // Let go of, the first is written again, with the new picture.
    first.reset();
    const auto reused = capture();
    EXPECT_EQ(reused.get(), first_data);
    EXPECT_EQ(app->state.frozen_capture.get()->image.to_rgba().pixels,
              apptest::crop(other, 40, 0, 64, 48));
}

// The key hint comes with the first capture ever and never again; where the flag cannot be kept
// there is none.
TEST_F(AppTest, OverlayReadyAsksForTheKeyHintOnlyOnTheFirstCaptureEver) {
    const auto dir = apptest::run_temp_path("glimra-key-hint");
    std::filesystem::remove_all(dir);
    fake.desktop.app_data = dir.string();
    const core::Json first{{"keyHint", true}};
    app::capture_flow(*app);
    EXPECT_EQ(shell.invoke("overlay_ready").value(), first);
    EXPECT_TRUE(std::filesystem::exists(dir / "Glimra" / "key-hint-shown"));
    app::capture_flow(*app);
    EXPECT_EQ(shell.invoke("overlay_ready").value(), nullptr);

    // A state folder that cannot be made: a file stands where it would go.
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    std::ofstream(dir / "Glimra").put('x');
    for (int i = 0; i < 2; ++i) {
        app::capture_flow(*app);
        EXPECT_EQ(shell.invoke("overlay_ready").value(), nullptr);
    }
    std::filesystem::remove_all(dir);
}

TEST_F(AppTest, APointerInTheGapFreezesTheFirstMonitor) {
    fake.input.pointer = std::pair{-20.0, 40.0};  // below the short left monitor
    app::capture_flow(*app);
    EXPECT_EQ(app->state.frozen_capture.get()->x, -40);
    fake.input.pointer = std::nullopt;  // a failed pointer query reads (0, 0): the primary
    app::capture_flow(*app);
    EXPECT_EQ(app->state.frozen_capture.get()->x, 0);
    EXPECT_EQ(shell.emitted().back().payload,
              R"({"x":0,"y":0,"width":64,"height":48,"scale":1.5})");
}

// A capture request during a scrolling capture: in scroll_capture_test.cpp, on the real path.

TEST_F(AppTest, AFailingGrabOrMonitorListChangesNothing) {
    app::capture_flow(*app);
    shell.invoke("close_overlay");
    const auto first = app->state.frozen_image_bytes.get();
    const auto requests = shell.requests().size();
    const auto emitted = shell.emitted().size();

    fake.screen.fail_grab = platform::CaptureError::message("Get RGBA data failed");
    ::testing::internal::CaptureStderr();
    app::capture_flow(*app);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "capture failed: Get RGBA data failed\n");

    fake.screen.fail_grab.reset();
    fake.screen.fail_list = platform::CaptureError::message("no displays");
    fake.input.pointer = std::pair{-20.0, 40.0};
    ::testing::internal::CaptureStderr();
    app::capture_flow(*app);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "no monitor: no displays\n");

    EXPECT_EQ(app->state.frozen_image_bytes.get(), first);
    EXPECT_EQ(shell.requests().size(), requests);
    EXPECT_EQ(shell.emitted().size(), emitted);
}

TEST_F(AppTest, TwoCapturesInARowLeaveTheSecond) {
    fake.input.pointer = std::pair{-1.0, 0.0};
    app::capture_flow(*app);
    fake.input.pointer = std::pair{63.0, 47.0};
    app::capture_flow(*app);
    EXPECT_EQ(app->state.frozen_capture.get()->width, 64u);
    EXPECT_EQ(shell.window("overlay")->x, 0);
    EXPECT_EQ(shell.window("overlay")->width, 64u);
    // The first capture's overlay is shown on the other monitor, so it goes first.
    std::vector<std::string> events;
    for (const auto& e : shell.emitted()) events.push_back(e.event);
    EXPECT_EQ(events,
              (std::vector<std::string>{"capture-ready", "overlay-hidden", "capture-ready"}));
}

TEST_F(AppTest, CloseHidesAndTellsThePagesKeepingTheGeometryButNotThePixels) {
    app::capture_flow(*app);
    const auto* pixels = app->state.frozen_capture.get()->image.rows.get();
    EXPECT_EQ(app::serve_image(*app, "/frozen").status, 200);
    shell.invoke("overlay_ready");
    EXPECT_EQ(shell.invoke("close_overlay").value(), nullptr);
    EXPECT_FALSE(shell.window("overlay")->visible);
    EXPECT_EQ(shell.emitted().back().event, "overlay-hidden");
    EXPECT_EQ(shell.emitted().back().payload, "null");
    // What the scrolling capture and the pins read stays; the pixels nobody reads go.
    const auto frozen = app->state.frozen_capture.get();
    ASSERT_TRUE(frozen.has_value());
    EXPECT_EQ((std::array{frozen->x, frozen->y}), (std::array{0, 0}));
    EXPECT_EQ((std::array{frozen->width, frozen->height}), (std::array{64u, 48u}));
    EXPECT_FALSE(frozen->image.valid());
    EXPECT_TRUE(core::is_empty(app->state.frozen_image_bytes.get()));
    EXPECT_EQ(app::serve_image(*app, "/frozen").status, 404);
    shell.invoke("close_overlay");  // again on a hidden overlay: hidden and told again
    EXPECT_EQ(shell.emitted().back().event, "overlay-hidden");
    EXPECT_EQ(shell.emitted().size(), 3u);

    // The next capture writes into the buffer the last one left, already mapped.
    app::capture_flow(*app);
    EXPECT_EQ(app->state.frozen_capture.get()->image.rows.get(), pixels);
    EXPECT_EQ(app::serve_image(*app, "/frozen").status, 200);
}

TEST(AppWithoutOverlay, StoresTheCaptureAndEmitsNothing) {
    platform::fake::FakePlatform fake;
    fake.screen.set_monitors({{{0, 0, 8, 8}, 1.0f}});
    fake.screen.set_desktop(apptest::desktop_pattern(8, 8), 0, 0);
    shell::headless::HeadlessShell shell;
    app::App app{shell, fake.services()};
    app::capture_flow(app);
    EXPECT_TRUE(app.state.frozen_capture.get().has_value());
    EXPECT_TRUE(shell.emitted().empty());
    EXPECT_TRUE(shell.requests().empty());
    app::overlay_ready(app);
    app::hide_overlay(app);
    EXPECT_TRUE(shell.emitted().empty());
}

// Where the window cannot show the frozen image natively, it shows once its page has drawn it.
TEST(AppWithoutBackdrop, ShowsTheOverlayWhenThePageIsReady) {
    platform::fake::FakePlatform fake;
    fake.screen.set_monitors({{{0, 0, 8, 8}, 1.0f}});
    fake.screen.set_desktop(apptest::desktop_pattern(8, 8), 0, 0);
    shell::headless::HeadlessShell shell;
    shell::WindowConfig overlay = app::app_config().windows.front();
    overlay.backdrop = false;
    ASSERT_TRUE(shell.create_window(overlay).has_value());
    app::App app{shell, fake.services()};
    app::capture_flow(app);
    EXPECT_FALSE(shell.window("overlay")->visible);
    ASSERT_EQ(shell.emitted().size(), 1u);
    EXPECT_EQ(app::serve_image(app, "/frozen").status, 200);
    app::overlay_ready(app);
    const auto w = shell.window("overlay");
    EXPECT_TRUE(w->visible && w->on_top && w->focused);

    // Closed before its page was ready, it stays closed.
    app::hide_overlay(app);
    app::capture_flow(app);
    app::hide_overlay(app);
    EXPECT_EQ(app::serve_image(app, "/frozen").status, 404);  // asked for, but gone with the hide
    app::overlay_ready(app);
    EXPECT_FALSE(shell.window("overlay")->visible);
}

// A capture of the shown overlay would freeze Glimra itself and reset the user's work.
TEST_F(AppTest, TheHotkeyWhileTheOverlayIsShown) {
    app::capture_flow(*app);  // the pointer is on the primary monitor
    shell.invoke("overlay_ready");
    const auto grabs = fake.screen.grabs;
    const auto frozen = app->state.frozen_capture.get()->image.rows;
    const auto emitted = shell.emitted().size();

    // Its own monitor: the overlay comes back to the front with the keyboard, nothing else.
    auto before = shell.requests().size();
    shell.press(app::print_screen);
    EXPECT_EQ(window_requests_since(shell.requests(), before),
              (std::vector<std::string>{"show overlay", "on-top overlay true", "focus overlay"}));
    EXPECT_EQ(fake.screen.grabs, grabs);
    EXPECT_EQ(app->state.frozen_capture.get()->image.rows, frozen);
    EXPECT_EQ(shell.emitted().size(), emitted);

    // Another monitor: the overlay goes first, then that monitor is frozen.
    fake.input.pointer = std::pair{-5.0, 3.0};
    before = shell.requests().size();
    shell.press(app::alt_shift_a);
    const auto requests = window_requests_since(shell.requests(), before);
    ASSERT_FALSE(requests.empty());
    EXPECT_EQ(requests.front(), "hide overlay");
    EXPECT_EQ(fake.screen.grabs, grabs + 1);
    EXPECT_EQ(app->state.frozen_capture.get()->x, -40);
    const auto events = shell.emitted();
    ASSERT_EQ(events.size(), emitted + 2);
    EXPECT_EQ(events[emitted].event, "overlay-hidden");
    EXPECT_EQ(events[emitted + 1].event, "capture-ready");
}

TEST_F(AppTest, TheHotkeyWhileTheSaveDialogRunsIsIgnored) {
    // The dialog's folder is made under the pictures folder: one of the test's own, not the
    // folder the tests run in.
    const auto pictures = apptest::run_temp_path("glimra-dialog-pictures");
    fake.desktop.pictures = pictures.string();
    app::capture_flow(*app);
    shell.invoke("overlay_ready");
    const auto grabs = fake.screen.grabs;
    std::size_t emitted = 0;
    shell.dialog_answer = [&](const shell::SaveDialogOptions&) {
        emitted = shell.emitted().size();
        shell.press(app::print_screen);
        fake.input.pointer = std::pair{-5.0, 3.0};
        shell.press(app::print_screen);
        EXPECT_EQ(shell.emitted().size(), emitted);
        return std::optional<std::string>();  // cancelled
    };
    const auto png = core::encode_png(core::RgbaImage{1, 1, {1, 2, 3, 4}}).value();
    EXPECT_EQ(shell.invoke("save_image", png).value(), nullptr);
    EXPECT_EQ(fake.screen.grabs, grabs);
    EXPECT_EQ(app->state.frozen_capture.get()->x, 0);
    const auto w = shell.window("overlay");
    EXPECT_TRUE(w->visible && w->focused);  // back, with the keyboard, as it was
    EXPECT_EQ(shell.emitted().size(), emitted);
    std::filesystem::remove_all(pictures);
}

TEST_F(AppTest, AnOverlayWhosePageWasLostClosesAndSaysWhy) {
    shell.page_lost("overlay");  // hidden: nothing to close, nothing said
    EXPECT_TRUE(fake.desktop.notifications().empty());
    app::capture_flow(*app);
    shell.invoke("overlay_ready");
    ASSERT_TRUE(shell.window("overlay")->visible);
    shell.page_lost("overlay");
    EXPECT_FALSE(shell.window("overlay")->visible);
    EXPECT_EQ(shell.emitted().back().event, "overlay-hidden");  // the new page starts idle
    EXPECT_EQ(
        fake.desktop.notifications(),
        (std::vector<std::string>{"Glimra: The capture was closed: its page stopped working"}));
    // The next Print captures as ever.
    app::capture_flow(*app);
    EXPECT_TRUE(shell.window("overlay")->visible);
}

TEST_F(AppTest, TheCapturesPayloadListsTheWindowsOnTheFrozenMonitorOnly) {
    // Topmost first across both monitors: the left one (-40, 0, 40 x 30) gets what shows on it.
    fake.screen.shown_windows = {
        {{-30, 2, 10, 10}, {-29, 5, 8, 6}},      // a small window on top
        {{-50, 10, 30, 30}, {-48, 14, 26, 24}},  // partly off the monitor's left and bottom
        {{5, 5, 20, 20}, {6, 8, 18, 16}},        // on the other monitor
    };
    fake.input.pointer = std::pair{-5.0, 3.0};
    app::capture_flow(*app);
    ASSERT_EQ(shell.emitted().size(), 1u);
    EXPECT_EQ(shell.emitted()[0].payload,
              R"({"x":-40,"y":0,"width":40,"height":30,"scale":1.0,"windows":[)"
              R"({"frame":[10,2,10,10],"client":[11,5,8,6]},)"
              R"({"frame":[0,10,20,20],"client":[0,14,18,16]}]})");
}
