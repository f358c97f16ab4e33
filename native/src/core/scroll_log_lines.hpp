// SPDX-License-Identifier: MIT
#pragma once
// The lines of the scroll log, one function per kind of line, and the file's text.
//
//   log_header(local_time, monitor, scale, area)
//     "2026-12-31 09:56:47  monitor 1920x1080 at (0,0) scale 1.25  region x10 y20 300x400"
//   log_modifiers_released(true)                  "modifier keys released: true"
//   log_cursor(cx, cy, child, root)
//     "cursor at (170,220) target child 0x1a00003 root 0x0"
//   log_step(pass, "Wheel", step, outcome)        "step 0: Wheel x2 -> Rows(37)"
//   log_trying("PostedWheel")                     "no movement, trying PostedWheel"
//   log_switch_to_manual(), log_reached_bottom(), log_frames_unmatched(), log_manual_idle(),
//   log_clipped(area)                             "area clipped to the window: region x10 y20
//                                                 300x400"
//   log_stopped_with_esc(), log_stopped_by_request(), log_stopped_by_quit(),
//   log_manual_untouched()                        the fixed end lines
//   log_height_limit(40012)                       "reached height limit at row 40012"
//   log_jump(5120)                                a manual scroll that lost rows after row 5120
//   log_result(w, h)                              "result 300x5120"
//   log_error(message)                            "error: Not found monitor"
//   join_log(lines)                               LF between lines, none after the last
//
// Scales are written in their shortest round-trip form without ".0"; handles as "0x" + lower-case
// hex without leading zeros.
#include <cstdint>
#include <ctime>
#include <span>
#include <string>
#include <string_view>

#include "core/frame_match.hpp"
#include "core/region.hpp"
#include "core/scroll_area.hpp"

namespace glimra::core {

std::string format_scale(float scale);
std::string format_handle(std::uint64_t handle);

std::string log_header(const std::tm& local_time, const Rect& monitor, float scale,
                       const ScrollArea& area);
std::string log_modifiers_released(bool released);
std::string log_cursor(std::int32_t x, std::int32_t y, std::uint64_t child, std::uint64_t root);
std::string log_step(std::uint32_t pass, std::string_view method, std::int32_t step,
                     const MatchOutcome& outcome);
std::string log_trying(std::string_view method);
std::string log_switch_to_manual();
std::string log_reached_bottom();
std::string log_frames_unmatched();
std::string log_manual_idle();
std::string log_stopped_with_esc();
std::string log_clipped(const ScrollArea& area);
std::string log_stopped_by_request();
std::string log_stopped_by_quit();
std::string log_manual_untouched();
std::string log_height_limit(std::uint32_t rows);
std::string log_jump(std::uint32_t after_row);
std::string log_result(std::uint32_t width, std::uint32_t height);
std::string log_error(std::string_view message);

std::string join_log(std::span<const std::string> lines);

}  // namespace glimra::core
