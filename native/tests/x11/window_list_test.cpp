// SPDX-License-Identifier: MIT
// The window list on a real server under Openbox: frames as the manager draws them, menus
// on top, nothing that is not shown.
// gtest first (in the support header): Xlib's None and Bool macros break its headers.
#include "x11_test_support.hpp"

#include <X11/Xatom.h>

#include <algorithm>
#include <optional>

#include "platform/x11/x11_window_list.hpp"

namespace glimra::platform::x11 {
namespace {

using testing::open_test_display;

// Creates a managed window, an unmapped one, a popup menu and a bare override-redirect window,
// then checks which of them list_windows reports, with what rectangles and in what order.
// map_and_wait brings the shown windows to a settled state first, because the list is taken only
// once. The managed window's expected rectangles are then read back with client_rect and
// frame_extents, so they reflect what the window manager did and not what was asked for.
Window make_window(Display* d, int x, int y, unsigned w, unsigned h, bool override_redirect) {
    XSetWindowAttributes attributes{};
    attributes.override_redirect = override_redirect ? True : False;
    attributes.background_pixel = WhitePixel(d, DefaultScreen(d));
    // Selected at creation, before any map request, so map_and_wait cannot miss the events it
    // blocks on.
    attributes.event_mask = StructureNotifyMask | PropertyChangeMask;
    Window window =
        XCreateWindow(d, DefaultRootWindow(d), x, y, w, h, 0, CopyFromParent, InputOutput,
                      CopyFromParent, CWOverrideRedirect | CWBackPixel | CWEventMask, &attributes);
    if (!override_redirect) {
        // Where the test puts it, not where the manager would.
        XSizeHints hints{};
        hints.flags = USPosition | USSize;
        hints.x = x;
        hints.y = y;
        hints.width = static_cast<int>(w);
        hints.height = static_cast<int>(h);
        XSetWMNormalHints(d, window, &hints);
    }
    return window;
}

void set_popup_type(Display* d, Window window) {
    Atom type = XInternAtom(d, "_NET_WM_WINDOW_TYPE", False);
    Atom menu = XInternAtom(d, "_NET_WM_WINDOW_TYPE_POPUP_MENU", False);
    // Xlib takes format 32 data as an array of long, whatever the width of long, and an Atom has
    // that size, so its address can be passed directly.
    XChangeProperty(d, window, type, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(&menu), 1);
}

std::optional<core::FrameExtents> frame_extents(Display* d, Window window) {
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    // Asks for at most four 32-bit items, which the property holds in the order left, right, top,
    // bottom. When it is not set, the count stays 0 and the function returns an empty optional.
    XGetWindowProperty(d, window, XInternAtom(d, "_NET_FRAME_EXTENTS", False), 0, 4, False,
                       XA_CARDINAL, &type, &format, &count, &after, &data);
    std::optional<core::FrameExtents> out;
    if (data && count == 4) {
        // Format 32 items come back as longs, eight bytes apart on 64-bit Linux, so reading them
        // as 32-bit integers would mix up the values.
        const auto* v = reinterpret_cast<const long*>(data);
        out = core::FrameExtents{static_cast<std::int32_t>(v[0]), static_cast<std::int32_t>(v[1]),
                                 static_cast<std::int32_t>(v[2]), static_cast<std::int32_t>(v[3])};
    }
    // Kept apart from the count check, because Xlib can return a buffer that does not hold four
    // items.
    if (data) XFree(data);
    return out;
}

// Maps the window and waits for its MapNotify (and, for a managed one, its extents).
void map_and_wait(Display* d, Window window, bool managed) {
    XMapRaised(d, window);
    bool mapped = false;
    // The map event and the extents may arrive in either order, so the extents are read again
    // after each event. Pass managed only for a window the manager frames: an override-redirect
    // one gets no extents, and the loop would go on waiting.
    while (!mapped || (managed && !frame_extents(d, window))) {
        XEvent event;
        XWindowEvent(d, window, StructureNotifyMask | PropertyChangeMask, &event);
        if (event.type == MapNotify) mapped = true;
    }
}

core::Rect client_rect(Display* d, Window window) {
    XWindowAttributes a{};
    XGetWindowAttributes(d, window, &a);
    int x = 0, y = 0;
    Window child = None;
    // The attributes give a position relative to the parent, which for a managed window can be the
    // manager's frame. Translating the window's own (0, 0) to the root gives its place on the
    // screen.
    XTranslateCoordinates(d, window, DefaultRootWindow(d), 0, 0, &x, &y, &child);
    return {x, y, static_cast<std::uint32_t>(a.width), static_cast<std::uint32_t>(a.height)};
}

TEST(X11WindowList, ManagedFramesMenusOnTopAndNothingHiddenOrBare) {
    auto display = open_test_display();
    Display* d = display.get();
    const Window managed = make_window(d, 200, 150, 300, 200, false);
    const Window hidden = make_window(d, 700, 150, 120, 90, false);  // never mapped
    const Window menu = make_window(d, 250, 180, 100, 80, true);
    set_popup_type(d, menu);
    const Window bare = make_window(d, 600, 600, 50, 50, true);  // no type, no class
    map_and_wait(d, managed, true);
    map_and_wait(d, menu, false);
    map_and_wait(d, bare, false);

    auto connection = X11Connection::open();
    ASSERT_TRUE(connection.has_value()) << connection.error();
    const auto windows = list_windows(**connection);

    const core::Rect client = client_rect(d, managed);
    const auto extents = frame_extents(d, managed).value();
    EXPECT_GT(extents.top, 0) << "Openbox draws a title bar";
    // Looks a window up by its client rectangle alone, which works because the four test windows
    // all differ in position and size.
    const auto find = [&](const core::Rect& r) {
        return std::find_if(windows.begin(), windows.end(),
                            [&](const core::ScreenWindow& w) { return w.client == r; });
    };
    const auto m = find(client);
    ASSERT_NE(m, windows.end());
    EXPECT_EQ(m->frame, core::grown(client, extents));
    // The menu lies within the managed window's area, so their order in the list matters. It has
    // no frame, hence the equal rectangles, and the smaller index means it is nearer the top.
    const auto p = find({250, 180, 100, 80});
    ASSERT_NE(p, windows.end());
    EXPECT_EQ(p->frame, p->client);
    EXPECT_LT(p - windows.begin(), m - windows.begin()) << "the menu is above the window";
    // This window is mapped, so being shown is not enough to be listed; the hidden one below was
    // never mapped at all.
    EXPECT_EQ(find({600, 600, 50, 50}), windows.end());
    EXPECT_EQ(find(client_rect(d, hidden)), windows.end());

    for (Window w : {managed, hidden, menu, bare}) XDestroyWindow(d, w);
    XSync(d, False);
}

}  // namespace
}  // namespace glimra::platform::x11
