// SPDX-License-Identifier: MIT
#include "core/screen_windows.hpp"

#include <algorithm>
#include <limits>

namespace glimra::core {

namespace {

// Computes window rectangles in 64-bit arithmetic, clamps them back into Rect's 32-bit fields and
// writes them as JSON. Frame extents are added to or taken from a client area by one pair of
// functions. For a monitor's list, each window is clipped and shifted to the monitor's corner, and
// the result can then go to the JSON writer. Right and bottom edges are exclusive throughout,
// being start plus length.
std::int64_t end_of(std::int64_t start, std::uint32_t length) {
    return start + length;
}

std::int32_t to_int32(std::int64_t v) {
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(
        v, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}

// Lengths stop at the signed 32-bit maximum although the field is unsigned, and negative ones
// become 0.
std::uint32_t to_length(std::int64_t v) {
    return static_cast<std::uint32_t>(
        std::clamp<std::int64_t>(v, 0, std::numeric_limits<std::int32_t>::max()));
}

std::int64_t none_below_zero(std::int32_t v) {
    return std::max<std::int64_t>(v, 0);
}

void append_rect(std::string& out, const Rect& r) {
    out += '[';
    out += std::to_string(r.x);
    out += ',';
    out += std::to_string(r.y);
    out += ',';
    out += std::to_string(r.width);
    out += ',';
    out += std::to_string(r.height);
    out += ']';
}

}  // namespace

// A client at 100, 100 of 800 x 600 with extents 5, 5, 30, 5 becomes 95, 70 of 810 x 635.
Rect grown(const Rect& client, const FrameExtents& e) {
    const std::int64_t left = none_below_zero(e.left), right = none_below_zero(e.right);
    const std::int64_t top = none_below_zero(e.top), bottom = none_below_zero(e.bottom);
    return {to_int32(client.x - left), to_int32(client.y - top),
            to_length(std::int64_t{client.width} + left + right),
            to_length(std::int64_t{client.height} + top + bottom)};
}

Rect shrunk(const Rect& client, const FrameExtents& e) {
    const std::int64_t left = none_below_zero(e.left), right = none_below_zero(e.right);
    const std::int64_t top = none_below_zero(e.top), bottom = none_below_zero(e.bottom);
    const std::int64_t width = std::max<std::int64_t>(1, client.width - left - right);
    const std::int64_t height = std::max<std::int64_t>(1, client.height - top - bottom);
    // The offset is limited so that the remaining pixel stays inside the client: with width 10 and
    // left 20, the width becomes 1 and x moves by 9, not 20.
    return {to_int32(client.x + std::min<std::int64_t>(left, client.width - width)),
            to_int32(client.y + std::min<std::int64_t>(top, client.height - height)),
            to_length(width), to_length(height)};
}

Rect clipped_to(const Rect& r, const Rect& bounds) {
    const std::int64_t x0 = std::max<std::int64_t>(r.x, bounds.x);
    const std::int64_t y0 = std::max<std::int64_t>(r.y, bounds.y);
    const std::int64_t x1 = std::min(end_of(r.x, r.width), end_of(bounds.x, bounds.width));
    const std::int64_t y1 = std::min(end_of(r.y, r.height), end_of(bounds.y, bounds.height));
    // Rectangles that merely share an edge do not meet. Both lengths are then 0, so callers can
    // test the width alone.
    if (x1 <= x0 || y1 <= y0) return {};
    // For bounds at x 1920 and a window at x 1800 of width 400, x0 is 1920 and x1 is 2200, giving
    // x 0 and width 280.
    return {to_int32(x0 - bounds.x), to_int32(y0 - bounds.y), to_length(x1 - x0),
            to_length(y1 - y0)};
}

std::vector<ScreenWindow> windows_on_monitor(const std::vector<ScreenWindow>& topmost_first,
                                             const Rect& monitor) {
    std::vector<ScreenWindow> out;
    for (const auto& w : topmost_first) {
        // The limit counts windows kept, not windows looked at, so those off the monitor use up no
        // places and the topmost ones survive.
        if (out.size() == window_list_limit) break;
        const Rect frame = clipped_to(w.frame, monitor);
        if (frame.width == 0) continue;
        Rect client = clipped_to(w.client, monitor);
        if (client.width == 0) client = frame;
        out.push_back({frame, client});
    }
    return out;
}

std::string windows_json(const std::vector<ScreenWindow>& windows) {
    std::string out = "[";
    for (const auto& w : windows) {
        // Only the opening bracket is present before the first entry, so a longer string means a
        // comma is due; an empty list gives "[]".
        if (out.size() > 1) out += ',';
        out += "{\"frame\":";
        append_rect(out, w.frame);
        out += ",\"client\":";
        append_rect(out, w.client);
        out += '}';
    }
    out += ']';
    return out;
}

}  // namespace glimra::core
