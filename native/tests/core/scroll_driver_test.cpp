// SPDX-License-Identifier: MIT
// The scroll driver's decisions, pass by pass, from scripted match outcomes.
#include "core/scroll_driver.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace glimra::core {
namespace {

using std::chrono::milliseconds;

const MatchOutcome none = MatchOutcome::none();
const MatchOutcome unknown = MatchOutcome::unknown();
MatchOutcome rows(std::uint32_t s) {
    return MatchOutcome::rows(s);
}

// What one run of the driver did, as the log and the steps it asked for.
struct Trace {
    std::vector<std::string> log;
    std::vector<ScrollStep> steps;  // forward and reverse, in order
    std::vector<milliseconds> waits;
    std::vector<std::string> hud;
    std::uint32_t accepted = 0;
    std::optional<ScrollEnd> end;
    std::string note;
};

// Feeds `outcomes` one per pass; the image grows by each accepted offset. `stop_at` sets the stop
// request before that pass.
Trace drive(std::uint32_t area_height, const std::vector<MatchOutcome>& outcomes,
            std::optional<std::size_t> stop_at = {}, std::uint32_t image_height = 100) {
    ScrollDriver driver(area_height);
    Trace run;
    for (std::size_t i = 0;; ++i) {
        PassPlan plan = driver.begin_pass(stop_at && *stop_at == i, image_height);
        run.log.insert(run.log.end(), plan.log.begin(), plan.log.end());
        if (plan.end) {
            run.end = plan.end;
            break;
        }
        if (plan.step) run.steps.push_back(*plan.step);
        run.waits.push_back(plan.wait);
        if (i >= outcomes.size()) break;
        PassResult result = driver.observe(outcomes[i]);
        run.log.insert(run.log.end(), result.log.begin(), result.log.end());
        if (result.accept) {
            ++run.accepted;
            image_height += outcomes[i].offset;
        }
        if (result.reverse) run.steps.push_back(*result.reverse);
        if (result.hud_text) run.hud.push_back(*result.hud_text);
        if (result.end) {
            run.end = result.end;
            break;
        }
    }
    run.note = driver.note(image_height);
    return run;
}

using M = ScrollMethod;

TEST(ScrollDriver, WheelMovesThenReachesTheBottom) {
    // 200 rows: 2 notches moved 60 rows, so 30 per notch and 120 / 30 = 4 notches next.
    Trace run = drive(200, {rows(60), rows(90), none, unknown, none});
    EXPECT_EQ(run.log, (std::vector<std::string>{
                           "step 0: Wheel x2 -> Rows(60)",
                           "step 1: Wheel x4 -> Rows(90)",
                           "step 2: Wheel x5 -> None",
                           "step 3: Wheel x5 -> Unknown",
                           "step 4: Wheel x2 -> None",
                           "page stopped moving: reached the bottom",
                       }));
    // The Unknown in between neither resets the bottom count nor skips its reverse step.
    EXPECT_EQ(run.steps, (std::vector<ScrollStep>{{M::Wheel, 2},
                                                  {M::Wheel, 4},
                                                  {M::Wheel, 5},
                                                  {M::Wheel, 5},
                                                  {M::Wheel, -5},
                                                  {M::Wheel, 2}}));
    EXPECT_EQ(run.end, ScrollEnd::Bottom);
    EXPECT_EQ(run.accepted, 2u);
    EXPECT_EQ(run.note, "");

    // Rows between two Nones starts the count again: the page was only slow for one pass.
    Trace slow = drive(200, {rows(60), none, rows(60), none, rows(60), none, none});
    EXPECT_EQ(slow.end, ScrollEnd::Bottom);
    EXPECT_EQ(slow.accepted, 3u);
    EXPECT_EQ(slow.log.size(), 8u);  // seven steps and the bottom
}

TEST(ScrollDriver, PostedWheelTakesOverWhenTheWheelDoesNothing) {
    Trace run = drive(100, {none, rows(20), rows(45), none, none});
    EXPECT_EQ(run.log, (std::vector<std::string>{
                           "step 0: Wheel x2 -> None",
                           "no movement, trying PostedWheel",
                           "step 1: PostedWheel x2 -> Rows(20)",
                           "step 2: PostedWheel x4 -> Rows(45)",
                           "step 3: PostedWheel x5 -> None",
                           "step 4: PostedWheel x5 -> None",
                           "page stopped moving: reached the bottom",
                       }));
    EXPECT_EQ(run.end, ScrollEnd::Bottom);
}

TEST(ScrollDriver, EveryMethodFailingHandsOverToTheUser) {
    std::vector<MatchOutcome> outcomes{none, none, none, unknown, rows(30)};
    outcomes.insert(outcomes.end(), 23, none);
    Trace run = drive(100, outcomes);
    EXPECT_EQ(run.log, (std::vector<std::string>{
                           "step 0: Wheel x2 -> None",
                           "no movement, trying PostedWheel",
                           "step 1: PostedWheel x2 -> None",
                           "no movement, trying Keys",
                           "step 2: Keys x4 -> None",
                           "auto-scroll failed with every method, switching to manual",
                           "manual: no movement for 4s, finishing",
                       }));
    EXPECT_EQ(run.steps,
              (std::vector<ScrollStep>{{M::Wheel, 2}, {M::PostedWheel, 2}, {M::Keys, 4}}));
    EXPECT_EQ(run.hud,
              (std::vector<std::string>{std::string(hud_manual), std::string(hud_slower)}));
    // Three automatic passes that wait only for the area to settle, then manual ones that
    // wait 180 ms first.
    EXPECT_EQ(run.waits[2], milliseconds(0));
    EXPECT_EQ(run.waits[3], milliseconds(180));
    EXPECT_EQ(run.end, ScrollEnd::ManualIdle);
    EXPECT_EQ(run.note, note_manual);
}

TEST(ScrollDriver, ManualIdleCountsOnlyAfterMovementAndTwentyThreePasses) {
    // Before any movement manual mode waits a minute: 333 idle passes of 180 ms, then Esc.
    std::vector<MatchOutcome> idle(3, none);
    idle.insert(idle.end(), 333, none);
    Trace waiting = drive(100, idle, 336);
    EXPECT_EQ(waiting.end, ScrollEnd::Esc);
    EXPECT_EQ(waiting.log.back(), "stopped with Esc");
    EXPECT_EQ(waiting.note, note_not_moved);
    // The 334th reaches 60 s: nothing moved at all, and the note says so.
    idle.push_back(none);
    Trace untouched = drive(100, idle);
    EXPECT_EQ(untouched.end, ScrollEnd::ManualIdle);
    EXPECT_EQ(untouched.log.back(), "manual: nothing moved for 60s, finishing");
    EXPECT_EQ(untouched.note, note_untouched);

    // After movement, 22 idle passes are 3.96 s; the 23rd reaches 4 s.
    std::vector<MatchOutcome> moved{none, none, none, rows(10)};
    moved.insert(moved.end(), 22, none);
    Trace short_idle = drive(100, moved, moved.size());
    EXPECT_EQ(short_idle.end, ScrollEnd::Esc);
    moved.push_back(none);
    EXPECT_EQ(drive(100, moved).end, ScrollEnd::ManualIdle);
}

TEST(ScrollDriver, UnmatchedFramesStepBackAndHalveUntilTheFourth) {
    Trace run = drive(100, {unknown, unknown, unknown, unknown});
    EXPECT_EQ(run.steps, (std::vector<ScrollStep>{{M::Wheel, 2},
                                                  {M::Wheel, -2},
                                                  {M::Wheel, 1},
                                                  {M::Wheel, -1},
                                                  {M::Wheel, 1},
                                                  {M::Wheel, -1},
                                                  {M::Wheel, 1},
                                                  {M::Wheel, -1}}));
    EXPECT_EQ(run.log.back(), "could not match frames, finishing");
    EXPECT_EQ(run.log[3], "step 3: Wheel x1 -> Unknown");
    EXPECT_EQ(run.end, ScrollEnd::Unmatched);
    // Not "didn't scroll": what defeated the matching is said.
    EXPECT_EQ(run.note, note_animated);
    Trace late = drive(100, {rows(40), unknown, unknown, unknown, unknown}, {}, 300);
    EXPECT_EQ(late.note,
              "The capture ended early, after 340 rows: the window kept changing while it "
              "scrolled (an animation?), so its frames stopped matching.");

    // A Rows in between starts the count again.
    Trace reset =
        drive(100, {unknown, unknown, unknown, rows(10), unknown, unknown, unknown, none});
    EXPECT_NE(reset.end, ScrollEnd::Unmatched);
}

TEST(ScrollDriver, EscAndHeightLimitStopBeforeTheNextScroll) {
    Trace esc = drive(100, {rows(40), rows(40)}, 1);
    EXPECT_EQ(esc.log,
              (std::vector<std::string>{"step 0: Wheel x2 -> Rows(40)", "stopped with Esc"}));
    EXPECT_EQ(esc.steps.size(), 1u);
    EXPECT_EQ(esc.end, ScrollEnd::Esc);

    for (std::uint32_t height : {40000u, 40001u}) {
        Trace full = drive(100, {rows(40)}, {}, height);
        EXPECT_EQ(full.log, (std::vector<std::string>{"reached height limit at row " +
                                                      std::to_string(height)}))
            << height;
        EXPECT_EQ(full.note,
                  "The page didn't scroll, so this is just the visible part. Try clicking "
                  "inside the page once before capturing, or scroll it yourself when the "
                  "prompt appears. The capture stopped at the height limit, after " +
                      std::to_string(height) + " rows: the page goes on below.")
            << height;
        EXPECT_TRUE(full.steps.empty());
    }
    // 39999 rows still allow a pass, which may end above the limit.
    Trace below = drive(100, {rows(40)}, {}, 39999);
    EXPECT_EQ(below.log.back(), "reached height limit at row 40039");
    EXPECT_EQ(below.accepted, 1u);
}

TEST(ScrollDriver, EachStopIsLoggedForWhatItWas) {
    const struct {
        StopBy by;
        ScrollEnd end;
        const char* line;
    } cases[] = {
        {StopBy::Esc, ScrollEnd::Esc, "stopped with Esc"},
        {StopBy::Request, ScrollEnd::Request, "stopped with glimra --capture or the tray"},
        {StopBy::Quit, ScrollEnd::Quit, "stopped: Glimra is quitting"},
    };
    for (const auto& c : cases) {
        ScrollDriver driver(100);
        driver.begin_pass(StopBy::Nothing, 100);
        driver.observe(rows(40));
        const PassPlan plan = driver.begin_pass(c.by, 140);
        EXPECT_EQ(plan.end, c.end) << c.line;
        EXPECT_EQ(plan.log, std::vector<std::string>{c.line});
        EXPECT_FALSE(plan.step);
    }
}

TEST(ScrollDriver, ThePillNamesTheStopKeyAndTheRowsSoFar) {
    EXPECT_EQ(hud_auto_text(StopKey::Esc), hud_auto);
    EXPECT_EQ(hud_manual_text(StopKey::Esc), hud_manual);
    EXPECT_EQ(hud_slower_text(StopKey::Esc), hud_slower);
    EXPECT_EQ(hud_auto_text(StopKey::CaptureKey),
              "Auto-scrolling\u2026 press your capture key or the tray icon to stop");
    EXPECT_EQ(hud_manual_text(StopKey::CaptureKey),
              "Couldn't scroll this window. Scroll it yourself, then press your capture key or "
              "the tray icon");
    EXPECT_EQ(hud_progress(StopKey::Esc, false, 1234),
              "Auto-scrolling\u2026 1234 rows, press Esc to stop");
    EXPECT_EQ(hud_progress(StopKey::Esc, true, 99),
              "Stitching your scrolling\u2026 99 rows, press Esc when done");
    EXPECT_EQ(hud_height_limit(40012), "Height limit reached at 40012 rows, finishing\u2026");
    // Manual mode with the capture key as the stop key says so when it hands over.
    Trace run = drive(100, {none, none, none});
    EXPECT_EQ(run.hud, std::vector<std::string>{std::string(hud_manual)});
}

TEST(ScrollDriver, AManualJumpIsTakenAndTheNoteSaysWhereRowsAreMissing) {
    ScrollDriver driver(100);
    for (int i = 0; i < 3; ++i) {
        driver.begin_pass(false, 100);
        driver.observe(none);
    }
    driver.begin_pass(false, 100);
    PassResult result = driver.observe(unknown);
    EXPECT_TRUE(result.accept);
    EXPECT_TRUE(result.jump);
    EXPECT_EQ(result.hud_text, std::string(hud_slower));
    driver.note_jump(100);
    driver.note_jump(180);
    EXPECT_EQ(driver.note(280),
              std::string(note_manual) +
                  " Rows are missing after rows 100 and 180: the page moved further than the "
                  "area between two frames.");
}

TEST(ScrollDriver, ThePassLimitOf2000EndsWithoutALine) {
    // The number itself, not the constant: a limit moved by one must show here.
    constexpr std::uint32_t limit = 2000;
    ScrollDriver driver(100);
    for (std::uint32_t p = 0; p < limit; ++p) {
        ASSERT_FALSE(driver.begin_pass(false, 100).end);
        // Rows(1) with a tall area keeps the capture going forever otherwise.
        PassResult result = driver.observe(rows(1));
        ASSERT_EQ(result.log.size(), 1u);
        ASSERT_EQ(result.end, p == limit - 1 ? std::optional(ScrollEnd::PassLimit) : std::nullopt)
            << p;
    }
    EXPECT_EQ(driver.pass(), limit);
}

TEST(ScrollDriver, StepSizeAimsAtAFractionOfTheAreaWithinTheCaps) {
    struct Case {
        std::uint32_t area, offset;
        std::int32_t step, cap, want;
    };
    const Case cases[] = {
        {200, 60, 2, 10, 4},     // 30 rows a notch, 120 wanted
        {200, 10, 2, 10, 10},    // 5 rows a notch would need 18: capped
        {1000, 10, 4, 40, 40},   // Keys allow 40
        {100, 1, 2, 10, 10},     // s / step below 1 counts as 1: 45 notches, capped
        {2, 60, 2, 10, 1},       // floor(1.2 / 30) = 0 becomes 1
        {0, 5, 2, 10, 1},        // a zero-height area still steps
        {750, 450, 10, 10, 10},  // 45 rows a notch, exactly 10 wanted
        {749, 450, 10, 10, 9},   // floor(449.4 / 45) = 9
    };
    for (const auto& c : cases) {
        EXPECT_EQ(next_step_size(c.area, c.offset, c.step, c.cap), c.want)
            << c.area << " " << c.offset << " " << c.step;
    }
}

TEST(ScrollDriver, ManualModeKeepsItsStepAndTheMethodTable) {
    ScrollDriver driver(100);
    for (int i = 0; i < 3; ++i) {
        driver.begin_pass(false, 100);
        driver.observe(none);
    }
    ASSERT_TRUE(driver.manual());
    const auto step = driver.step_size();
    PassPlan plan = driver.begin_pass(false, 100);
    EXPECT_FALSE(plan.step);
    EXPECT_EQ(plan.wait, milliseconds(180));
    PassResult result = driver.observe(rows(70));
    EXPECT_TRUE(result.accept);
    EXPECT_TRUE(result.log.empty());  // manual passes write no step lines
    EXPECT_EQ(driver.step_size(), step);

    EXPECT_EQ(method_name(M::Wheel), "Wheel");
    EXPECT_EQ(method_name(M::PostedWheel), "PostedWheel");
    EXPECT_EQ(method_name(M::Keys), "Keys");
}

}  // namespace
}  // namespace glimra::core
