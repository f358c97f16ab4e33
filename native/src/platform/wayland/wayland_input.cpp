// SPDX-License-Identifier: MIT
#include "platform/wayland/wayland_input.hpp"

#include <cstdlib>

#include "platform/wayland/wayland_outputs.hpp"
#include "platform/wayland/wayland_pointer.hpp"

namespace glimra::platform::wayland {

namespace {

using Point = std::pair<std::int32_t, std::int32_t>;

// A desktop point as the program counts it (an output's logical place plus an offset in its
// own pixels) in the logical layout that sway's pointer and tree use, or back.
enum class Towards { Logical, Desktop };

// Finds the first output that holds the point and scales the offset from its corner; the corner
// itself is the same in both systems. With an output at x 1920, 3840 wide and 1920 logical,
// desktop 2920 has offset 1000, which becomes 500, so logical 2420; Towards::Desktop leads back to
// 2920. A point on no output, or a failed read, comes back unchanged. Each call opens a new
// connection to the compositor.
Point convert(Point p, Towards towards) {
    auto compositor = read_compositor();
    if (!compositor) return p;
    const auto [x, y] = p;
    for (const auto& o : compositor->outputs) {
        const bool logical = towards == Towards::Desktop;
        const std::int64_t from_w = logical ? o.logical_width : o.width;
        const std::int64_t from_h = logical ? o.logical_height : o.height;
        const std::int64_t to_w = logical ? o.width : o.logical_width;
        const std::int64_t to_h = logical ? o.height : o.logical_height;
        const std::int64_t dx = std::int64_t{x} - o.x, dy = std::int64_t{y} - o.y;
        // Passing this test means from_w and from_h are above zero, so the divisions below cannot
        // divide by zero.
        if (dx < 0 || dy < 0 || dx >= from_w || dy >= from_h) continue;
        return {static_cast<std::int32_t>(o.x + dx * to_w / from_w),
                static_cast<std::int32_t>(o.y + dy * to_h / from_h)};
    }
    return p;
}

}  // namespace

std::expected<std::pair<double, double>, std::string> WaylandInput::cursor_position() {
    // This check comes first because m_probing is a plain bool: past it only the main thread
    // touches the flag, and only a call nested inside a running probe can find it set.
    if (std::this_thread::get_id() != m_main_thread) {
        return std::unexpected("the pointer is located on the main thread only");
    }
    if (m_probing) return std::unexpected("the pointer is being located already");
    m_probing = true;
    auto point = locate_pointer();
    m_probing = false;
    return point;
}

void WaylandInput::set_cursor(std::int32_t x, std::int32_t y) {
    const auto [lx, ly] = convert({x, y}, Towards::Logical);
    if (m_fake_input) {
        m_fake_input->move_to(lx, ly);
        // Waits for the compositor, so the pointer has been moved by the time the caller goes on.
        m_fake_input->sync();
        return;
    }
    if (!m_sway) return;
    (void)m_sway->command("seat - cursor set " + std::to_string(lx) + " " + std::to_string(ly));
}

void WaylandInput::move_pointer(std::int32_t x, std::int32_t y) {
    set_cursor(x, y);
}

void WaylandInput::wheel(std::int32_t notches) {
    // Zero notches fall through to the check below and send nothing on either path.
    if (m_fake_input && notches != 0) {
        m_fake_input->wheel(notches);
        m_fake_input->sync();
        return;
    }
    if (!m_sway || notches == 0) return;
    // sway sends one wheel notch for a press of a wheel button and another for its release.
    const std::string button = notches > 0 ? " button5" : " button4";
    // All notches go in one swaymsg run, joined by semicolons: -2 gives a press of button4, then
    // its release.
    std::string commands;
    for (std::int32_t i = 0; i < std::abs(notches); ++i) {
        if (!commands.empty()) commands += "; ";
        commands += (i % 2 == 0 ? "seat - cursor press" : "seat - cursor release") + button;
    }
    (void)m_sway->command(commands);
}

std::optional<core::SwayWindow> WaylandInput::window_in_tree(std::int32_t x, std::int32_t y) {
    if (!m_sway) return std::nullopt;
    auto tree = m_sway->query("get_tree");
    if (!tree) return std::nullopt;
    const auto [lx, ly] = convert({x, y}, Towards::Logical);
    // The false turns off exceptions: output that is not JSON parses to a discarded value instead
    // of throwing. The tree counts in logical pixels, hence the converted point.
    return core::sway_window_at(nlohmann::json::parse(*tree, nullptr, false), lx, ly);
}

WindowHandle WaylandInput::window_at(std::int32_t x, std::int32_t y) {
    const auto window = window_in_tree(x, y);
    return window ? WindowHandle{window->id} : WindowHandle{};
}

void WaylandInput::bring_to_front(WindowHandle window) {
    if (m_sway && window) {
        (void)m_sway->command("[con_id=" + std::to_string(window.id) + "] focus");
    }
}

// Works in logical pixels, where sway's window rectangles are, and returns a desktop point. The
// centre from the base class is the fallback whenever there is no sway, no window under it or no
// room beside the area.
Point WaylandInput::scroll_point(const core::Rect& area) {
    const auto centre = Input::scroll_point(area);
    // KWin leaves the pointer out of its screenshots.
    if (!m_sway) return centre;
    const auto window = window_in_tree(centre.first, centre.second);
    if (!window) return centre;
    const auto [x0, y0] = convert({area.x, area.y}, Towards::Logical);
    const auto [x1, y1] = convert({static_cast<std::int32_t>(area.x + std::int64_t{area.width}),
                                   static_cast<std::int32_t>(area.y + std::int64_t{area.height})},
                                  Towards::Logical);
    // Scaling down can make both edges equal: at scale 2, offsets 10 and 11 both become 5. The
    // minimum of 1 keeps the rectangle from being empty, and a negative difference from wrapping
    // to a huge unsigned size.
    const core::Rect logical{x0, y0, static_cast<std::uint32_t>(std::max(x1 - x0, 1)),
                             static_cast<std::uint32_t>(std::max(y1 - y0, 1))};
    // With no room beside the area the pointer shows in the copies, which still stitch.
    const auto beside = core::beside_area(logical, window->surface);
    // Back to desktop coordinates, because set_cursor converts to logical ones itself.
    return beside ? convert(*beside, Towards::Desktop) : centre;
}

std::optional<std::string> WaylandInput::cannot_scroll() {
    // An empty result means scrolling works; the text is the reason to show when neither driver is
    // there.
    if (m_sway || m_fake_input) return std::nullopt;
    return "The scrolling capture works on sway and KWin only among Wayland desktops: other "
           "compositors let no program scroll another program's window";
}

}  // namespace glimra::platform::wayland
