// SPDX-License-Identifier: MIT
// Every line of the scroll log, as the file shows it.
#include <gtest/gtest.h>

#include <vector>

#include "core/scroll_log_lines.hpp"

using namespace glimra::core;

// Pins the exact text of the scroll log. Each row of the first table calls one line builder and
// compares the returned string with the whole expected line. The later tests take single pieces on
// their own: how a scale and a handle are spelled, and how finished lines are joined into one
// text. The time goes in as a fixed std::tm, so the header does not depend on the clock.
TEST(ScrollLogLines, EveryLine) {
    std::tm when{};
    // std::tm counts years from 1900 and months from 0, so these fields mean January 2026. The
    // one-digit day, hour, minute and second show that the header pads them: 2026-01-05 09:03:07.
    when.tm_year = 2026 - 1900;
    when.tm_mon = 0;
    when.tm_mday = 5;
    when.tm_hour = 9;
    when.tm_min = 3;
    when.tm_sec = 7;
    const struct {
        std::string line, expected;
    } cases[] = {
        {log_header(when, Rect{0, 0, 1920, 1080}, 1.0f, ScrollArea{10, 20, 300, 400}),
         "2026-01-05 09:03:07  monitor 1920x1080 at (0,0) scale 1  region x10 y20 300x400"},
        {log_header(when, Rect{-2560, -300, 2560, 1440}, 1.5f, ScrollArea{0, 0, 20, 40}),
         "2026-01-05 09:03:07  monitor 2560x1440 at (-2560,-300) scale 1.5  region x0 y0 20x40"},
        {log_modifiers_released(true), "modifier keys released: true"},
        {log_modifiers_released(false), "modifier keys released: false"},
        {log_cursor(170, -220, 0x1a00003, 0),
         "cursor at (170,-220) target child 0x1a00003 root 0x0"},
        {log_step(0, "Wheel", 2, MatchOutcome::rows(37)), "step 0: Wheel x2 -> Rows(37)"},
        {log_step(1, "PostedWheel", 10, MatchOutcome::none()), "step 1: PostedWheel x10 -> None"},
        {log_step(1999, "Keys", 40, MatchOutcome::unknown()), "step 1999: Keys x40 -> Unknown"},
        {log_step(3, "Keys", -4, MatchOutcome::unknown()), "step 3: Keys x-4 -> Unknown"},
        {log_trying("PostedWheel"), "no movement, trying PostedWheel"},
        {log_switch_to_manual(), "auto-scroll failed with every method, switching to manual"},
        {log_reached_bottom(), "page stopped moving: reached the bottom"},
        {log_frames_unmatched(), "could not match frames, finishing"},
        {log_manual_idle(), "manual: no movement for 4s, finishing"},
        {log_stopped_with_esc(), "stopped with Esc"},
        {log_height_limit(40012), "reached height limit at row 40012"},
        {log_stopped_by_request(), "stopped with glimra --capture or the tray"},
        {log_stopped_by_quit(), "stopped: Glimra is quitting"},
        {log_clipped({10, 20, 300, 400}), "area clipped to the window: region x10 y20 300x400"},
        {log_result(300, 40380), "result 300x40380"},
        {log_error("Not found monitor"), "error: Not found monitor"},
    };
    // The builders have already run while the table was filled. EXPECT rather than ASSERT lets the
    // loop go on, so one changed line does not hide others.
    for (const auto& c : cases) {
        EXPECT_EQ(c.line, c.expected);
    }
}

TEST(ScrollLogLines, ScalesInTheirShortestFormAndHandlesInHex) {
    // The text is the shortest that reads back as the same float. 1.1f widened to double would
    // print as 1.10000002 and more digits, while 1.3333334f needs all its eight digits.
    const struct {
        float scale;
        const char* text;
    } scales[] = {{1.0f, "1"},
                  {2.0f, "2"},
                  {1.5f, "1.5"},
                  {1.25f, "1.25"},
                  {1.1f, "1.1"},
                  {0.75f, "0.75"},
                  {1.3333334f, "1.3333334"},
                  {100.0f, "100"}};
    for (const auto& s : scales) {
        EXPECT_EQ(format_scale(s.scale), s.text);
    }
    // Lower-case hex without leading zeros: zero still has one digit, and the largest 64-bit value
    // keeps all sixteen.
    const struct {
        std::uint64_t handle;
        const char* text;
    } handles[] = {{0, "0x0"},
                   {0xabc, "0xabc"},
                   {0x400001, "0x400001"},
                   {0xffffffffffffffffull, "0xffffffffffffffff"}};
    for (const auto& h : handles) {
        EXPECT_EQ(format_handle(h.handle), h.text);
    }
}

TEST(ScrollLogLines, JoinedWithLineFeedsAndNoneAtTheEnd) {
    // Line feeds stand between lines only. An empty line in the middle still counts, so a,
    // nothing, c gives two feeds in a row.
    const struct {
        std::vector<std::string> lines;
        std::string text;
    } cases[] = {{{}, ""}, {{"a"}, "a"}, {{"a", "b"}, "a\nb"}, {{"a", "", "c"}, "a\n\nc"}};
    for (const auto& c : cases) {
        EXPECT_EQ(join_log(c.lines), c.text);
    }
}
