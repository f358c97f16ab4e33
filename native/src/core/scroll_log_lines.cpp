// SPDX-License-Identifier: MIT
#include "core/scroll_log_lines.hpp"

#include <charconv>

namespace glimra::core {

namespace {

// Builds the lines of the scroll log as plain strings; nothing here writes them out or keeps
// state. Integers, scales and handles are turned into text by small helpers, and the log functions
// join those pieces to fixed words, each result without a newline of its own. The LF between lines
// is added when finished lines are joined, so a line function that added one would leave a blank
// line in the log.
template <typename T>
std::string num(T v) {
    return std::to_string(v);
}

}  // namespace

std::string format_scale(float scale) {
    // Fixed notation keeps "1.25" and "2"; without a precision it is the shortest form that
    // reads back to the same float.
    char buf[64];
    // 64 bytes are room for any float in fixed notation: the largest has 39 digits, and the
    // tiniest need about 50 characters.
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, scale, std::chars_format::fixed);
    if (ec != std::errc{}) {
        // This form has six decimals, so 1.25 would read "1.250000" here.
        return std::to_string(scale);
    }
    return std::string(buf, end);
}

std::string format_handle(std::uint64_t handle) {
    // The prefix and the 16 hex digits a 64-bit value needs at most. No byte is kept for a
    // terminator, because the string is built from a begin and an end pointer.
    char buf[2 + 16];
    buf[0] = '0';
    buf[1] = 'x';
    // Writes lower-case digits without leading zeros, and a single "0" for zero, so a null handle
    // reads "0x0".
    auto [end, ec] = std::to_chars(buf + 2, buf + sizeof buf, handle, 16);
    return std::string(buf, ec == std::errc{} ? end : buf + 2);
}

std::string log_header(const std::tm& local_time, const Rect& monitor, float scale,
                       const ScrollArea& area) {
    char when[64];
    // strftime returns the length without the terminator, 19 for a four-digit year, and 0 when the
    // text does not fit. Passing the length on means the buffer's contents are not read in that
    // case.
    const std::size_t len = std::strftime(when, sizeof when, "%Y-%m-%d %H:%M:%S", &local_time);
    return std::string(when, len) + "  monitor " + num(monitor.width) + "x" + num(monitor.height) +
           " at (" + num(monitor.x) + "," + num(monitor.y) + ") scale " + format_scale(scale) +
           "  region x" + num(area.x) + " y" + num(area.y) + " " + num(area.width) + "x" +
           num(area.height);
}

std::string log_modifiers_released(bool released) {
    return std::string("modifier keys released: ") + (released ? "true" : "false");
}

std::string log_cursor(std::int32_t x, std::int32_t y, std::uint64_t child, std::uint64_t root) {
    return "cursor at (" + num(x) + "," + num(y) + ") target child " + format_handle(child) +
           " root " + format_handle(root);
}

std::string log_step(std::uint32_t pass, std::string_view method, std::int32_t step,
                     const MatchOutcome& outcome) {
    return "step " + num(pass) + ": " + std::string(method) + " x" + num(step) + " -> " +
           debug_form(outcome);
}

std::string log_trying(std::string_view method) {
    return "no movement, trying " + std::string(method);
}

std::string log_switch_to_manual() {
    return "auto-scroll failed with every method, switching to manual";
}

std::string log_reached_bottom() {
    return "page stopped moving: reached the bottom";
}

std::string log_frames_unmatched() {
    return "could not match frames, finishing";
}

std::string log_manual_idle() {
    return "manual: no movement for 4s, finishing";
}

std::string log_stopped_with_esc() {
    return "stopped with Esc";
}

std::string log_clipped(const ScrollArea& area) {
    return "area clipped to the window: region x" + num(area.x) + " y" + num(area.y) + " " +
           num(area.width) + "x" + num(area.height);
}

std::string log_stopped_by_request() {
    return "stopped with glimra --capture or the tray";
}

std::string log_stopped_by_quit() {
    return "stopped: Glimra is quitting";
}

std::string log_manual_untouched() {
    return "manual: nothing moved for 60s, finishing";
}

std::string log_height_limit(std::uint32_t rows) {
    return "reached height limit at row " + num(rows);
}

std::string log_jump(std::uint32_t after_row) {
    return "manual: moved further than the area, rows missing after row " + num(after_row);
}

std::string log_result(std::uint32_t width, std::uint32_t height) {
    return "result " + num(width) + "x" + num(height);
}

std::string log_error(std::string_view message) {
    return "error: " + std::string(message);
}

std::string join_log(std::span<const std::string> lines) {
    std::string text;
    for (const auto& line : lines) {
        // Compares addresses to find the first line. Testing whether the text is still empty would
        // lose the LF after an empty first line: "" and "a" must give "\na".
        if (&line != lines.data()) {
            text += '\n';
        }
        text += line;
    }
    return text;
}

}  // namespace glimra::core
