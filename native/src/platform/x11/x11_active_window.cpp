// SPDX-License-Identifier: MIT
// The active window's rectangle, as `glimra capture --window` grabs it.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <algorithm>

#include "platform/x11/x11_connection.hpp"
#include "platform/x11/x11_input.hpp"

namespace glimra::platform::x11 {

namespace {

// `count` longs of a 32-bit property, or none.
std::vector<long> cardinals(Display* display, Window window, Atom property, Atom type,
                            unsigned long count) {
    Atom actual = None;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    std::vector<long> out;
    // A missing property also returns Success, but with type None, so the type must be checked
    // too. Fewer items than asked for counts as no value, so callers may index up to `count` once
    // the result is not empty.
    if (XGetWindowProperty(display, window, property, 0, static_cast<long>(count), False, type,
                           &actual, &format, &items, &after, &data) == Success &&
        actual == type && format == 32 && items >= count) {
        // Xlib hands out format 32 data as an array of C longs, which are 8 bytes each on 64-bit
        // Linux, so reading it as 32-bit integers would be wrong.
        const auto* values = reinterpret_cast<const long*>(data);
        out.assign(values, values + count);
    }
    // Xlib may have allocated data even when the checks above failed.
    if (data) XFree(data);
    return out;
}

}  // namespace

std::expected<core::Rect, std::string> X11Input::active_window(bool with_frame) {
    auto lock = m_connection.lock();
    Display* display = m_connection.display();
    const Window root = m_connection.root();
    // Drops an error left by earlier requests, which synced_error would otherwise blame on this
    // window.
    m_connection.clear_error();
    const auto active =
        cardinals(display, root, XInternAtom(display, "_NET_ACTIVE_WINDOW", False), XA_WINDOW, 1);
    // Empty when the window manager does not publish the property, 0 when it names no window.
    if (active.empty() || active[0] == 0) {
        return std::unexpected(std::string("no window is active"));
    }
    const auto window = static_cast<Window>(active[0]);
    XWindowAttributes attributes{};
    int x = 0, y = 0;
    Window child = 0;
    // The window can close after its id was read. The translation turns its own origin into root
    // coordinates, since attributes.x and y are relative to the parent, often a frame.
    if (!XGetWindowAttributes(display, window, &attributes) ||
        !XTranslateCoordinates(display, window, root, 0, 0, &x, &y, &child) ||
        m_connection.synced_error()) {
        return std::unexpected(std::string("the active window went away"));
    }
    // Worked out in 64 bits, so that adding the extents to the edges does not overflow an int.
    std::int64_t left = x, top = y;
    std::int64_t right = left + attributes.width, bottom = top + attributes.height;
    if (with_frame) {
        // left, right, top, bottom, as the window manager draws them around the client.
        const auto frame = cardinals(
            display, window, XInternAtom(display, "_NET_FRAME_EXTENTS", False), XA_CARDINAL, 4);
        // A client of 800 by 600 at 100,130 with extents 1, 1, 30, 1 becomes 802 by 631 at 99,100.
        // Without the property the client's own rectangle is returned.
        if (!frame.empty()) {
            left -= frame[0];
            right += frame[1];
            top -= frame[2];
            bottom += frame[3];
        }
    }
    // Odd extents could put right before left; the floor of 0 keeps a negative size from wrapping
    // to a huge unsigned one.
    return core::Rect{static_cast<std::int32_t>(left), static_cast<std::int32_t>(top),
                      static_cast<std::uint32_t>(std::max<std::int64_t>(0, right - left)),
                      static_cast<std::uint32_t>(std::max<std::int64_t>(0, bottom - top))};
}

}  // namespace glimra::platform::x11
