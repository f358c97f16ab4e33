// SPDX-License-Identifier: MIT
// Whole scrolling captures on the fake desktop: a scripted page under the area, moved by the
// input it obeys or by a "user", all on the virtual clock.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/capture_flow.hpp"
#include "app/desktop_entry_points.hpp"
#include "app/run.hpp"
#include "app/scroll_capture.hpp"
#include "app_fixture.hpp"
#include "core/png.hpp"
#include "core/scroll_driver.hpp"
#include "scroll_page_content.hpp"

namespace glimra {
namespace {

namespace fs = std::filesystem;
using core::Json;
using platform::fake::InputEvent;
using platform::fake::ScrollPageConfig;
using Kind = InputEvent::Kind;
using std::chrono::milliseconds;

using apptest::scroll_page_content;

// getline drops the line ends and gives no empty line after the last one, so back() is the last
// line logged. Empty text gives no lines.
std::vector<std::string> split_lines(const std::string& text) {
    std::vector<std::string> lines;
    std::stringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// Its centre, (100 + 80, 40 + 100) = (180, 140), is where the tests expect the cursor and the
// posted wheel events.
constexpr core::ScrollArea area{100, 40, 160, 200};
const core::Rect view{100, 40, 160, 200};  // the page's viewport, exactly under the area

// A test shows a page, calls capture(), which returns when the capture is over, then reads the
// log, the result and the injected events. Whatever must happen during a capture goes into
// fake.clock.on_sleep, which is called as virtual time passes.
class ScrollCaptureTest : public ::testing::Test {
protected:
    // The monitors, the desktop picture and the data folder are set before app::start, so the app
    // finds them in place from the beginning.
    void SetUp() override {
        fake.screen.set_monitors({{{0, 0, 400, 300}, 1.0f}});
        fake.screen.set_desktop(apptest::desktop_pattern(400, 300), 0, 0);
        fake.input.pointer = std::pair{5.0, 5.0};
        // Named after the running test, so that tests do not read each other's logs; one left by
        // an earlier run is removed first.
        folder = apptest::run_temp_path(
            "glimra-scroll-" +
            std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(folder);
        fake.desktop.app_data = folder.string();
        auto started = app::start(shell, fake.services());
        ASSERT_TRUE(started.has_value()) << started.error();
        app = std::move(*started);
    }
    // Background work has to end before the folder it may still be using is removed.
    void TearDown() override {
        shell.wait_background_idle();
        fs::remove_all(folder);
    }

    // The view and the window are overwritten here whatever the caller set, so each page lies
    // exactly under `area` and has the child handle the log checks name.
    std::shared_ptr<platform::fake::FakeScrollPage> page(ScrollPageConfig config) {
        config.view = view;
        config.window = platform::WindowHandle{0x1e00004};
        return fake.show_scroll_page(std::move(config));
    }
    // The page obeys no input until the test sets one of the obeys_ flags or a scripted user.
    ScrollPageConfig content(std::uint32_t height) {
        ScrollPageConfig config;
        config.content = scroll_page_content(view.width, height);
        return config;
    }

    // The command as the overlay sends it.
    std::expected<Json, std::string> start(core::ScrollArea a) {
        return shell.invoke("start_scroll_capture",
                            Json{{"x", a.x}, {"y", a.y}, {"width", a.width}, {"height", a.height}});
    }
    // Print, then the command.
    std::expected<Json, std::string> capture(core::ScrollArea a = area) {
        // The freeze has to come first: the command takes its area on the monitor that was
        // captured.
        app::capture_flow(*app);
        return start(a);
    }
    // Esc as the user presses it, once `at` of virtual time has passed.
    void press_esc_after(milliseconds at) {
        // This takes the clock's single hook, so it cannot be combined with another on_sleep.
        // `pressed` limits it to one press; a test with several captures sets it back to false to
        // arm the hook again.
        fake.clock.on_sleep = [this, at](milliseconds elapsed) {
            if (elapsed < at || pressed) return;
            pressed = true;
            (void)app::run_on_main_and_wait(*app, [this] { shell.press(app::escape); });
        };
    }
    // A log that was never written reads as no lines.
    std::vector<std::string> log() {
        std::ifstream in(folder / "Glimra" / "scroll-log.txt", std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return split_lines(text.str());
    }
    // The log without its first line, which holds the local time.
    std::vector<std::string> log_after_header() {
        // Indexes here are one lower than in log(): 0 is the modifier line, 1 the cursor line and,
        // unless the area was clipped, 2 the first step.
        auto lines = log();
        if (!lines.empty()) lines.erase(lines.begin());
        return lines;
    }
    // With no result stored this is an empty 0 x 0 image, so a size check fails plainly; a result
    // that is no PNG throws from value().
    core::RgbaImage result() {
        auto bytes = app->state.scroll_result.get();
        if (!bytes) return {};
        return core::decode_png(*bytes).value();
    }
    // Looks through all the events the fake has recorded, so a test with several captures must
    // note the count before each one to tell them apart.
    std::vector<InputEvent> injected(Kind kind) {
        std::vector<InputEvent> out;
        for (const auto& e : fake.input.events()) {
            if (e.kind == kind) out.push_back(e);
        }
        return out;
    }

    // The app is declared after the platform and the shell it was started with, so it is destroyed
    // before them.
    platform::fake::FakePlatform fake;
    shell::headless::HeadlessShell shell;
    std::unique_ptr<app::App> app;
    fs::path folder;
    bool pressed = false;
};

// The page has 800 rows and the view shows 200, so 600 rows must be scrolled into sight and joined
// to the first frame.
TEST_F(ScrollCaptureTest, APageReachingItsEndIsStitchedToItsTruePixels) {
    auto config = content(800);
    config.obeys_wheel = true;
    page(config);
    ASSERT_EQ(capture().value(), nullptr);

    const auto lines = log();
    ASSERT_GE(lines.size(), 5u);
    EXPECT_NE(lines[0].find("  monitor 400x300 at (0,0) scale 1  region x100 y40 160x200"),
              std::string::npos)
        << lines[0];
    EXPECT_EQ(lines[1], "modifier keys released: true");
    EXPECT_EQ(lines[2], "cursor at (180,140) target child 0x1e00004 root 0x2a00007");
    // Two notches move 60 rows, 30 each; once that has matched, the next step doubles to four
    // notches and 120 rows.
    EXPECT_EQ(lines[3], "step 0: Wheel x2 -> Rows(60)");
    EXPECT_EQ(lines[4], "step 1: Wheel x4 -> Rows(120)");
    // The reason for ending is logged just before the result's size, so tests find it second from
    // the end.
    EXPECT_EQ(lines[lines.size() - 2], "page stopped moving: reached the bottom");
    EXPECT_EQ(lines.back(), "result 160x800");

    const auto image = result();
    EXPECT_EQ(image.width, 160u);
    EXPECT_EQ(image.height, 800u);
    // The stitched image must equal the page's whole content: a row lost or doubled at any seam
    // would show here.
    EXPECT_TRUE(image.pixels == config.content.pixels);
    EXPECT_EQ(app->state.scroll_note.get(), "");
    EXPECT_FALSE(app->state.scroll_running.load());

    // The target came to the front; the preview is up, titled by the result's size.
    EXPECT_EQ(injected(Kind::BringToFront).at(0).window, (platform::WindowHandle{0x2a00007}));
    ASSERT_TRUE(shell.window("preview"));
    EXPECT_EQ(shell.window("preview")->config.title, "Scrolling capture (160 x 800)");
    EXPECT_TRUE(shell.window("preview")->visible);
}

// The methods are tried in the order wheel, posted wheel, keys. Each one that fails adds two log
// lines, so the method that works first appears at index 2, 4 or 6.
TEST_F(ScrollCaptureTest, APageThatObeysOnlyOneMethodIsStitchedByIt) {
    const struct {
        // A pointer to member lets one loop switch on exactly one way of scrolling for each page.
        bool ScrollPageConfig::*obeys;
        std::uint32_t height;
        std::size_t line;  // of the log after its header, where the method first moves it
        const char* step;
        InputEvent first;  // the first event of the method's kind
    } cases[] = {
        {&ScrollPageConfig::obeys_wheel, 800, 2, "step 0: Wheel x2 -> Rows(60)",
         InputEvent{Kind::Wheel, 0, 0, 2, {}}},
        // Posted to the child under the centre, at the centre.
        {&ScrollPageConfig::obeys_posted_wheel, 500, 4, "step 1: PostedWheel x2 -> Rows(60)",
         InputEvent{Kind::PostedWheel, 180, 140, 2, {0x1e00004}}},
        {&ScrollPageConfig::obeys_keys, 300, 6, "step 2: Keys x4 -> Rows(48)",
         InputEvent{Kind::Key, 0, 0, 1, {}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.step);
        auto config = content(c.height);
        config.*c.obeys = true;
        page(config);
        // The captures share one event list, so the search below starts where this capture's
        // events begin.
        const auto before = fake.input.events().size();
        ASSERT_EQ(capture().value(), nullptr);
        const auto lines = log_after_header();
        ASSERT_GT(lines.size(), c.line);
        EXPECT_EQ(lines[c.line], c.step);
        EXPECT_EQ(lines.back(), "result 160x" + std::to_string(c.height));
        EXPECT_TRUE(result().pixels == config.content.pixels);
        const auto events = fake.input.events();
        const auto first =
            std::find_if(events.begin() + static_cast<long>(before), events.end(),
                         [&](const InputEvent& e) { return e.kind == c.first.kind; });
        ASSERT_NE(first, events.end());
        // For the keys this is 1 although the step says x4, because the four presses are sent
        // singly. The other fields are compared only for the posted wheel, where the target window
        // and the point matter.
        EXPECT_EQ(first->amount, c.first.amount);
        if (c.first.kind == Kind::PostedWheel) {
            EXPECT_EQ(*first, c.first);
        }
    }
}

TEST_F(ScrollCaptureTest, ArrowKeysArePressedOneAtATimeWith12MsAfterEach) {
    auto config = content(300);
    config.obeys_keys = true;
    page(config);
    // Each sleep with the presses made before it and its length.
    std::vector<std::pair<std::size_t, milliseconds>> sleeps;
    milliseconds last{0};
    // `elapsed` is a running total that already includes the sleep being reported, so the
    // difference to the previous total is this sleep's length.
    fake.clock.on_sleep = [&](milliseconds elapsed) {
        sleeps.emplace_back(injected(Kind::Key).size(), elapsed - last);
        last = elapsed;
    };
    ASSERT_EQ(capture().value(), nullptr);
    // One press at a time, each followed by 12 ms before anything else happens.
    std::size_t pressed_before = 0;
    // Sleeps with no new press since the last one belong to other waits and are skipped. Two
    // presses without a sleep between them would raise the count by two and fail.
    for (const auto& [pressed_so_far, pause] : sleeps) {
        if (pressed_so_far == pressed_before) continue;
        EXPECT_EQ(pressed_so_far, pressed_before + 1);
        EXPECT_EQ(pause, milliseconds(12)) << "after press " << pressed_so_far;
        pressed_before = pressed_so_far;
    }
    // At least one full step of four presses must have been seen, or the loop would have checked
    // nothing.
    EXPECT_GE(pressed_before, 4u);
    // A last press with no sleep after it would be missing from `sleeps` and make the two counts
    // differ.
    EXPECT_EQ(pressed_before, injected(Kind::Key).size());
}

TEST_F(ScrollCaptureTest, NothingMovesSoTheUserIsAskedThenEscEndsWithOneFrame) {
    page(content(800));
    // A minute is long after the last method has failed, so Esc arrives during the manual part.
    // The four idle seconds do not end the capture here because nothing has moved yet.
    press_esc_after(milliseconds(60'000));
    std::vector<std::string> hud;
    ASSERT_EQ(capture().value(), nullptr);

    const auto lines = log_after_header();
    EXPECT_EQ(lines[6], "step 2: Keys x4 -> None");
    EXPECT_EQ(lines[7], "auto-scroll failed with every method, switching to manual");
    EXPECT_EQ(lines[8], "stopped with Esc");
    EXPECT_EQ(lines[9], "result 160x200");
    EXPECT_EQ(app->state.hud_text.get(), core::hud_manual);
    EXPECT_EQ(app->state.scroll_note.get(), core::note_not_moved);
    const auto image = result();
    // Nothing moved, so the result is the first frame alone: the top 200 rows of the page.
    EXPECT_TRUE(image.pixels == apptest::crop(scroll_page_content(160, 800), 0, 0, 160, 200));
    // Esc was the stop key only while the capture ran.
    EXPECT_TRUE(shell.shortcuts.empty() || std::find(shell.shortcuts.begin(), shell.shortcuts.end(),
                                                     app::escape) == shell.shortcuts.end());
}

TEST_F(ScrollCaptureTest, TheUsersOwnScrollingIsStitchedUntilFourIdleSeconds) {
    auto config = content(1000);
    config.user_from = milliseconds(3000);  // once the prompt is up
    // A move every 900 ms stays well inside the four idle seconds, and 50 rows a move leave 150 of
    // the 200 visible rows to match on. The 800 rows below the first view take 16 moves.
    config.user_period = milliseconds(900);
    config.user_rows = 50;
    page(config);
    ASSERT_EQ(capture().value(), nullptr);
    const auto lines = log_after_header();
    EXPECT_EQ(lines[lines.size() - 2], "manual: no movement for 4s, finishing");
    EXPECT_EQ(app->state.scroll_note.get(), core::note_manual);
    EXPECT_TRUE(result().pixels == config.content.pixels);
}

// Each step whose frames do not match is undone by the same number of notches, and the next one is
// half as long but never under one notch. After four such steps the capture ends with its first
// frame.
TEST_F(ScrollCaptureTest, FramesThatNeverMatchStepBackAndHalve) {
    auto config = content(800);
    config.obeys_wheel = true;
    config.garbles = true;
    page(config);
    ASSERT_EQ(capture().value(), nullptr);
    const auto lines = log_after_header();
    const std::vector<std::string> want{
        "step 0: Wheel x2 -> Unknown",       "step 1: Wheel x1 -> Unknown",
        "step 2: Wheel x1 -> Unknown",       "step 3: Wheel x1 -> Unknown",
        "could not match frames, finishing", "result 160x200"};
    // The first two lines, modifiers and cursor, are left out of the comparison.
    EXPECT_EQ(std::vector<std::string>(lines.begin() + 2, lines.end()), want);
    std::vector<std::int32_t> wheel;
    for (const auto& e : injected(Kind::Wheel)) wheel.push_back(e.amount);
    // The steps 2, 1, 1, 1, each followed by its opposite, add up to zero: the page is back where
    // it began.
    EXPECT_EQ(wheel, (std::vector<std::int32_t>{2, -2, 1, -1, 1, -1, 1, -1}));
}

TEST_F(ScrollCaptureTest, EscDuringAWaitLetsThePassFinish) {
    auto config = content(800);
    config.obeys_wheel = true;
    page(config);
    // 250 ms settle + 150 ms after aiming, then while the first step's area settles.
    press_esc_after(milliseconds(400 + 10));
    // Esc comes after the first wheel step was sent, so that step is still measured and stitched:
    // 200 + 60 = 260 rows. No second step is made.
    ASSERT_EQ(capture().value(), nullptr);
    const auto lines = log_after_header();
    EXPECT_EQ(std::vector<std::string>(lines.begin() + 2, lines.end()),
              (std::vector<std::string>{"step 0: Wheel x2 -> Rows(60)", "stopped with Esc",
                                        "result 160x260"}));
    EXPECT_TRUE(result().pixels == apptest::crop(config.content, 0, 0, 160, 260));
}

TEST_F(ScrollCaptureTest, WhereEscCannotBeBoundACaptureRequestStopsAndThePillSaysSo) {
    // As on Wayland: the compositor owns the keys.
    shell.shortcut_failures[app::escape.key] = "the compositor owns the keys";
    // Long enough that the capture cannot reach the bottom before the request comes.
    auto config = content(4000);
    config.obeys_wheel = true;
    page(config);
    std::string pill;
    fake.clock.on_sleep = [this, &pill](milliseconds elapsed) {
        if (elapsed < milliseconds(400 + 10) || pressed) return;
        pressed = true;
        // Read before the request is made, while the pill still tells the user how to stop.
        pill = app->state.hud_text.get();
        // The compositor's binding runs `glimra --capture`: a capture request.
        (void)app::run_on_main_and_wait(*app, [this] { app::capture_flow(*app); });
    };
    ASSERT_EQ(capture().value(), nullptr);
    EXPECT_EQ(pill, core::hud_auto_text(core::StopKey::CaptureKey));
    const auto lines = log_after_header();
    EXPECT_EQ(
        std::vector<std::string>(lines.begin() + 2, lines.end()),
        (std::vector<std::string>{"step 0: Wheel x2 -> Rows(60)",
                                  "stopped with glimra --capture or the tray", "result 160x260"}));
    // If this stayed set, the next capture request would be taken as a stop instead of a new
    // capture.
    EXPECT_FALSE(app->state.capture_key_stops.load());
    // With the capture over, a capture request captures again.
    app::capture_flow(*app);
    EXPECT_TRUE(shell.window("overlay") && shell.window("overlay")->visible);
}

// The count on the pill is the stitched height: 200 rows at first, 260 after the step of 60 and
// 380 after the step of 120.
TEST_F(ScrollCaptureTest, ThePillCountsTheRowsAndQuittingIsLoggedAsAQuit) {
    auto config = content(800);
    config.obeys_wheel = true;
    page(config);
    std::vector<std::string> pills;
    fake.clock.on_sleep = [this, &pills](milliseconds) {
        auto text = app->state.hud_text.get();
        // Kept only when it changes, as the same text is seen on many sleeps.
        if (pills.empty() || pills.back() != text) pills.push_back(text);
        // Quitting at a known height keeps the list of texts exact: no step after this one may add
        // another.
        if (text.find("380 rows") != std::string::npos && !pressed) {
            pressed = true;
            shell.quit(0);
        }
    };
    ASSERT_EQ(capture().value(), nullptr);
    EXPECT_EQ(pills,
              (std::vector<std::string>{std::string(core::hud_auto),
                                        "Auto-scrolling\u2026 260 rows, press Esc to stop",
                                        "Auto-scrolling\u2026 380 rows, press Esc to stop"}));
    const auto lines = log();
    EXPECT_EQ(lines[lines.size() - 2], "stopped: Glimra is quitting");
}

TEST_F(ScrollCaptureTest, EscInThePreviewHidesItAndTheNextResultBringsItBack) {
    auto config = content(400);
    config.obeys_wheel = true;
    page(config);
    ASSERT_EQ(capture().value(), nullptr);
    ASSERT_TRUE(shell.window("preview") && shell.window("preview")->visible);
    EXPECT_EQ(shell.invoke("close_preview").value(), nullptr);
    // The window is hidden, not closed: it can still be looked up, and the next result shows it
    // again.
    EXPECT_FALSE(shell.window("preview")->visible);
    EXPECT_EQ(shell.invoke("close_preview").value(), nullptr);  // already hidden: no harm
    ASSERT_EQ(capture().value(), nullptr);
    EXPECT_TRUE(shell.window("preview")->visible);
}

TEST_F(ScrollCaptureTest, AnAreaLargerThanTheWindowIsClippedToItBeforeTheFirstGrab) {
    auto config = content(800);
    config.obeys_wheel = true;
    page(config);
    // 30 pixels of desktop on every side of the page's viewport.
    ASSERT_EQ(capture({70, 10, 220, 260}).value(), nullptr);
    const auto lines = log_after_header();
    // This line comes between the cursor line and the first step, so the steps begin one index
    // later here.
    EXPECT_EQ(lines[2], "area clipped to the window: region x100 y40 160x200");
    EXPECT_EQ(lines.back(), "result 160x800");
    EXPECT_TRUE(result().pixels == config.content.pixels);
}

// The page is taller than the limit, so the limit and not the bottom must end the capture. The
// messages are built from the result's own height, because the exact row depends on the step
// sizes.
TEST_F(ScrollCaptureTest, TheHeightLimitStopsBeforeTheNextScroll) {
    auto config = content(41'000);
    config.obeys_wheel = true;
    config.rows_per_notch = 100;
    page(config);
    ASSERT_EQ(capture().value(), nullptr);
    const auto lines = log_after_header();
    EXPECT_EQ(lines[lines.size() - 2],
              "reached height limit at row " + std::to_string(result().height));
    EXPECT_EQ(app->state.scroll_note.get(), "The capture stopped at the height limit, after " +
                                                std::to_string(result().height) +
                                                " rows: the page goes on below.");
    const auto image = result();
    EXPECT_GE(image.height, core::scroll_height_limit);
    // The last step may pass the limit, but by less than one view, since neighbouring frames have
    // to overlap to be matched.
    EXPECT_LT(image.height, core::scroll_height_limit + area.height);
    EXPECT_TRUE(image.pixels == apptest::crop(config.content, 0, 0, 160, image.height));
}

TEST_F(ScrollCaptureTest, AFailingGrabEndsWithItsErrorAndLogWithNothingHeld) {
    struct Case {
        // before the failure; the first is the overlay's freeze, then the first frame and
        // three while the first step settles
        int good_grabs;
        std::size_t log_lines;
    };
    // Inside the page's viewport with room above it for the HUD, so the HUD is shown first.
    constexpr core::ScrollArea room_for_hud{100, 100, 160, 100};
    // One good grab fails at the first frame and three fail while the first step settles; both log
    // the header, modifiers, cursor and error, four lines. With five the first step is measured
    // and logged before the failure, which makes five lines.
    for (const Case c : {Case{1, 4}, Case{3, 4}, Case{5, 5}}) {
        SCOPED_TRACE(c.good_grabs);
        auto config = content(800);
        config.obeys_wheel = true;
        page(config);
        // Stands for an earlier result, which a failed capture must leave as it is.
        app->state.scroll_result.set(core::share_bytes({1, 2, 3}));
        // Set back for each case, because good_grabs counts from the overlay's freeze of this
        // capture.
        fake.screen.grabs = 0;
        fake.screen.grabs_before_failing = c.good_grabs;
        fake.screen.fail_grab = core::CaptureError::message("Get RGBA data failed");
        const auto shown = shell.requests().size();
        EXPECT_EQ(capture(room_for_hud).error(), "Get RGBA data failed");
        fake.screen.fail_grab.reset();

        const auto lines = log();
        ASSERT_EQ(lines.size(), c.log_lines);
        EXPECT_EQ(lines.back(), "error: Get RGBA data failed");
        EXPECT_EQ(*app->state.scroll_result.get(), (std::vector<std::uint8_t>{1, 2, 3}));
        EXPECT_FALSE(app->state.scroll_running.load());
        EXPECT_EQ(std::find(shell.shortcuts.begin(), shell.shortcuts.end(), app::escape),
                  shell.shortcuts.end());
        // Letting go of held input must be the last thing sent, also when the capture ends with an
        // error.
        EXPECT_EQ(fake.input.events().back().kind, Kind::ReleaseHeld);
        shell.wait_background_idle();
        EXPECT_FALSE(shell.window("preview"));
        const auto requests = shell.requests();
        // Without proof that the HUD was shown in this case, finding it hidden below would mean
        // nothing.
        EXPECT_NE(
            std::find(requests.begin() + static_cast<long>(shown), requests.end(), "show hud"),
            requests.end());
        const auto hud = shell.window("hud");
        ASSERT_TRUE(hud);
        EXPECT_FALSE(hud->visible);
    }
}

// The monitor is replaced between the freeze and the command, so the frozen one is no longer
// found. The error is the only line after the header: it comes before the modifier keys are waited
// for.
TEST_F(ScrollCaptureTest, AMonitorGoneSinceTheFreezeIsAnError) {
    app::capture_flow(*app);
    fake.screen.set_monitors({{{1000, 0, 400, 300}, 1.0f}});
    EXPECT_EQ(start(area).error(), "Not found monitor");
    EXPECT_EQ(log_after_header(), (std::vector<std::string>{"error: Not found monitor"}));
    EXPECT_FALSE(app->state.scroll_running.load());
}

TEST_F(ScrollCaptureTest, SmallAreasAndASecondStartAreRefusedWithTheOverlayUp) {
    page(content(800));
    app::capture_flow(*app);
    shell.invoke("overlay_ready");
    // Each case is one pixel short in one direction; 20 x 40, the smallest size accepted, is
    // started further down.
    const struct {
        std::uint32_t width, height;
        const char* error;
    } cases[] = {
        {19, 40, "Select a bigger area to scroll"},
        {20, 39, "Select a bigger area to scroll"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(start({0, 0, c.width, c.height}).error(), c.error) << c.width << "x" << c.height;
    }
    EXPECT_TRUE(shell.window("overlay")->visible);

    // A second start while the first capture runs is refused and leaves the first alone.
    std::optional<std::expected<Json, std::string>> second;
    fake.clock.on_sleep = [this, &second](milliseconds) {
        // The hook acts once, on the first sleep. It also presses Esc, because this page obeys
        // nothing and the first capture would otherwise go on waiting for the user.
        if (second) return;
        (void)app::run_on_main_and_wait(*app, [this, &second] {
            second = start({0, 0, 20, 40});
            shell.press(app::escape);
        });
    };
    EXPECT_EQ(start({0, 0, 20, 40}).value(), nullptr);
    ASSERT_TRUE(second);
    EXPECT_EQ(second->error(), "a scrolling capture is already running");
    EXPECT_FALSE(shell.window("overlay")->visible);
    EXPECT_FALSE(app->state.scroll_running.load());
    // One frame of the first capture's own area, so the refused start neither replaced nor resized
    // it.
    EXPECT_EQ(result().height, 40u);
}

TEST_F(ScrollCaptureTest, ACaptureRequestDuringAScrollingCaptureFreezesNothing) {
    page(content(800));
    bool asked = false;
    // Starts at -1 so that the final check fails if the hook never ran. In the hook it becomes the
    // count before minus the count after, which is 0 only if nothing was grabbed.
    int grabs = -1;
    std::size_t emitted = 0, emitted_after = 0;
    fake.clock.on_sleep = [&](milliseconds) {
        if (asked) return;
        asked = true;
        (void)app::run_on_main_and_wait(*app, [&] {
            grabs = fake.screen.grabs;
            emitted = shell.emitted().size();
            // Both ways of asking are tried, the Print shortcut and the direct call; neither may
            // freeze the screen or send an event to a page.
            shell.press(app::print_screen);
            app::capture_flow(*app);
            grabs -= fake.screen.grabs;
            emitted_after = shell.emitted().size();
            shell.press(app::escape);
        });
    };
    ASSERT_EQ(capture().value(), nullptr);
    ASSERT_TRUE(asked);
    EXPECT_EQ(grabs, 0);
    EXPECT_EQ(emitted_after, emitted);
    EXPECT_FALSE(shell.window("overlay")->visible);
}

TEST_F(ScrollCaptureTest, ADesktopThatLetsNothingScrollIsSaidSoBeforeAnythingMoves) {
    page(content(800));
    app::capture_flow(*app);
    shell.invoke("overlay_ready");
    fake.input.scroll_refusal = "no scrolling here";
    EXPECT_EQ(start({0, 0, 200, 200}).error(), "no scrolling here");
    // The refusal comes before any input is injected and before the overlay is hidden, so the user
    // can still choose something else.
    EXPECT_TRUE(fake.input.events().empty());
    EXPECT_TRUE(shell.window("overlay")->visible);
    EXPECT_FALSE(app->state.scroll_running.load());
}

TEST_F(ScrollCaptureTest, AnEngineThatCannotStartBecauseTheProgramEndsAnswersAnError) {
    app::capture_flow(*app);
    shell.shut_down();  // the shell now drops new tasks unrun
    // Called directly instead of as a shell command, since the shell has already shut down.
    const auto answer = app::start_scroll_capture(*app, area);
    ASSERT_FALSE(answer.has_value());
    EXPECT_NE(answer.error().find("the scrolling capture failed"), std::string::npos)
        << answer.error();
    // Has to be cleared even though the engine never ran, or each later start would be refused as
    // already running.
    EXPECT_FALSE(app->state.scroll_running.load());
}

TEST_F(ScrollCaptureTest, ModifiersStillHeldAreWaitedForAtMostTwoSeconds) {
    page(content(800));
    // Esc is pressed during the first sleep, so both captures end before any step, yet the wait
    // for the modifiers still runs its full course.
    press_esc_after(milliseconds(0));
    fake.input.modifier_polls_held = 5;
    ASSERT_TRUE(capture().has_value());
    EXPECT_EQ(log()[1], "modifier keys released: true");

    // Arms the hook set above for a second press.
    pressed = false;
    fake.input.modifier_polls_held = 1'000'000;
    const auto before = fake.clock.slept();
    ASSERT_TRUE(capture().has_value());
    // After 66 polls 1980 ms have gone, which is not yet 2 s; the 67th brings it to 2010 and the
    // capture goes on with the keys still held.
    EXPECT_EQ(log()[1], "modifier keys released: false");
    // 250 ms, then polls every 30 ms until more than 2 s have gone, then 150 ms after aiming.
    EXPECT_EQ(fake.clock.slept() - before, milliseconds(250 + 2010 + 150));
}

TEST_F(ScrollCaptureTest, TheHudSitsClearOfTheAreaAndHidesAtTheEnd) {
    // 470 x 50 with a 16-pixel margin on a 400 x 300 monitor.
    const struct {
        core::ScrollArea area;
        std::optional<std::pair<std::int32_t, std::int32_t>> at;
    } cases[] = {
        {{100, 100, 160, 100}, std::pair{-35, 16}},  // top centre
        {{100, 0, 160, 100}, std::pair{-35, 202}},   // bottom centre
        {{100, 40, 160, 200}, std::nullopt},         // every candidate covers it
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.area.y);
        pressed = false;
        press_esc_after(milliseconds(0));
        // Requests from earlier cases stay in the list, so only those made after this point count
        // as showing the HUD.
        const auto shown = shell.requests().size();
        ASSERT_TRUE(capture(c.area).has_value());
        shell.wait_background_idle();
        const auto requests = shell.requests();
        const bool showed = std::find(requests.begin() + static_cast<long>(shown), requests.end(),
                                      "show hud") != requests.end();
        EXPECT_EQ(showed, c.at.has_value());
        const auto hud = shell.window("hud");
        if (c.at) {
            ASSERT_TRUE(hud);
            EXPECT_EQ(std::pair(hud->x, hud->y), *c.at);
            EXPECT_EQ(std::pair(hud->width, hud->height), std::pair(470u, 50u));
        }
        // The window may be left over from an earlier case, so it may exist here but must not be
        // visible.
        EXPECT_TRUE(!hud || !hud->visible);
    }
}

TEST_F(ScrollCaptureTest, TheLogHoldsTheLatestCaptureOnly) {
    page(content(800));
    press_esc_after(milliseconds(0));
    ASSERT_TRUE(capture().has_value());
    const auto first = log().size();
    pressed = false;
    ASSERT_TRUE(capture({0, 0, 50, 50}).has_value());
    const auto lines = log();
    // Both captures end at their first sleep and log the same number of lines, so a log that was
    // added to would be longer. The header then shows that the lines kept are the second
    // capture's.
    EXPECT_EQ(lines.size(), first);
    EXPECT_NE(lines[0].find("region x0 y0 50x50"), std::string::npos);
}

}  // namespace
}  // namespace glimra
