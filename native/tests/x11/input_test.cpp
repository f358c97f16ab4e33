// SPDX-License-Identifier: MIT
// Injected input against a real server and window manager: the windows under a point, bringing
// one to the front, and wheel, posted wheel and arrow keys as the receiving client sees them.
#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <poll.h>

#include <chrono>
#include <functional>

#include "platform/x11/x11_input.hpp"
#include "x11_test_support.hpp"

namespace glimra::platform::x11 {
namespace {

using testing::DisplayPtr;
using testing::open_test_display;

// The next event of the test's own connection that `want` accepts, waiting up to five seconds.
bool wait_event(Display* display, const std::function<bool(const XEvent&)>& want,
                XEvent* out = nullptr) {
    // The deadline is fixed once, so a stream of unwanted events can't extend the wait.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    for (;;) {
        // Events already read into Xlib's queue don't make the socket readable, so the queue is
        // emptied before polling. XPending also flushes requests still waiting to be sent. Events
        // that `want` turns down are dropped, and a later wait won't see them.
        while (XPending(display)) {
            XEvent event;
            XNextEvent(display, &event);
            if (want(event)) {
                if (out) *out = event;
                return true;
            }
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            end - std::chrono::steady_clock::now());
        if (left.count() <= 0) return false;
        pollfd fd{ConnectionNumber(display), POLLIN, 0};
        // The result isn't needed: after data, a timeout or an interruption the loop checks the
        // queue and then the deadline again.
        poll(&fd, 1, static_cast<int>(left.count()));
    }
}

// Uses two connections to the server. `display` belongs to the test and owns the windows that
// receive events, while `connection` carries the input under test, so what the test sees has
// passed through the server as it would for another program.
class InputTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto opened = X11Connection::open();
        ASSERT_TRUE(opened.has_value()) << opened.error();
        connection = std::move(*opened);
        input = std::make_unique<X11Input>(*connection);
    }

    // A managed top-level at (x, y) with a child filling its lower half; returns once the
    // window manager has taken it (WM_STATE set).
    std::pair<Window, Window> managed_window(int x, int y, const char* name) {
        Display* d = display.get();
        Window top = XCreateSimpleWindow(d, DefaultRootWindow(d), x, y, 300, 200, 0, 0, 0xffffff);
        XStoreName(d, top, name);
        XSizeHints hints{};
        // USPosition marks the position as the user's choice, which window managers generally
        // honour instead of placing the window themselves.
        hints.flags = USPosition;
        hints.x = x;
        hints.y = y;
        XSetWMNormalHints(d, top, &hints);
        Window child = XCreateSimpleWindow(d, top, 0, 100, 300, 100, 0, 0, 0x3366cc);
        XSelectInput(d, child, ButtonPressMask | ButtonReleaseMask | KeyPressMask);
        // Events are selected before the window is mapped; otherwise the notifications waited for
        // below could pass unseen.
        XSelectInput(d, top, PropertyChangeMask | StructureNotifyMask | FocusChangeMask);
        XMapWindow(d, child);
        XMapWindow(d, top);
        const Atom wm_state = XInternAtom(d, "WM_STATE", False);
        // The two notifications may come in either order, so each flag stays set until the other
        // has arrived.
        bool managed = false, mapped = false;
        EXPECT_TRUE(wait_event(d, [&](const XEvent& e) {
            managed |= e.type == PropertyNotify && e.xproperty.window == top &&
                       e.xproperty.atom == wm_state && e.xproperty.state == PropertyNewValue;
            mapped |= e.type == MapNotify && e.xmap.window == top;
            return managed && mapped;
        }));
        return {top, child};
    }

    // Root coordinates of a window's point (wx, wy).
    std::pair<int, int> on_root(Window w, int wx, int wy) {
        // The window manager may put the window inside a frame and shift it, so the server is
        // asked for the position instead of adding up the values used at creation.
        int x = 0, y = 0;
        Window ignored;
        XTranslateCoordinates(display.get(), w, DefaultRootWindow(display.get()), wx, wy, &x, &y,
                              &ignored);
        return {x, y};
    }

    bool wait_active(Window w) {
        Display* d = display.get();
        const Atom active = XInternAtom(d, "_NET_ACTIVE_WINDOW", False);
        // Selecting before the first read closes a gap: a change after that read now brings an
        // event, where the reverse order could miss it and wait until the deadline.
        XSelectInput(d, DefaultRootWindow(d), PropertyChangeMask);
        auto is_active = [&] {
            Atom type;
            int format;
            unsigned long items, after;
            unsigned char* data = nullptr;
            // Xlib returns 32-bit property items as an array of longs, the size of a Window, so
            // the first item can be read through the cast. The item count guards against an empty
            // property.
            bool yes = XGetWindowProperty(d, DefaultRootWindow(d), active, 0, 1, False, XA_WINDOW,
                                          &type, &format, &items, &after, &data) == Success &&
                       data && items == 1 && *reinterpret_cast<Window*>(data) == w;
            if (data) XFree(data);
            return yes;
        };
        if (is_active()) return true;
        return wait_event(d, [&](const XEvent& e) {
            return e.type == PropertyNotify && e.xproperty.atom == active && is_active();
        });
    }

    DisplayPtr display = open_test_display();
    // `input` is built on `*connection` and is declared after it, so it is destroyed first.
    std::unique_ptr<X11Connection> connection;
    std::unique_ptr<X11Input> input;
};

TEST_F(InputTest, FindsTheDeepestWindowAndItsTopLevelAndBringsItForward) {
    auto [top_a, child_a] = managed_window(100, 100, "input-test-a");
    auto [top_b, child_b] = managed_window(600, 100, "input-test-b");
    auto [ax, ay] = on_root(child_a, 150, 50);

    EXPECT_EQ(input->window_at(ax, ay).id, child_a);
    EXPECT_EQ(input->top_level(WindowHandle{child_a}).id, top_a);
    EXPECT_EQ(input->top_level(WindowHandle{top_a}).id, top_a);
    // The window manager's frame is a parent, not the top-level.
    auto [bx, by] = on_root(top_b, 150, 10);
    // The child starts at y = 100 in its parent, so a point at y = 10 has no child under it and
    // the top-level itself is the deepest window.
    EXPECT_EQ(input->window_at(bx, by).id, top_b);
    // The root window and the empty handle have no top-level, and both give an empty handle.
    EXPECT_EQ(input->top_level(WindowHandle{DefaultRootWindow(display.get())}), WindowHandle{});
    EXPECT_EQ(input->top_level(WindowHandle{}), WindowHandle{});

    // Raising one window and then the other makes the second check depend on a real change,
    // whichever window was active at the start.
    input->bring_to_front(WindowHandle{top_a});
    EXPECT_TRUE(wait_active(top_a));
    input->bring_to_front(WindowHandle{top_b});
    EXPECT_TRUE(wait_active(top_b));
}

TEST_F(InputTest, WheelPostedWheelAndArrowKeysReachTheWindow) {
    Display* d = display.get();
    auto [top, child] = managed_window(100, 400, "input-test-wheel");
    input->bring_to_front(WindowHandle{top});
    ASSERT_TRUE(wait_active(top));
    auto [cx, cy] = on_root(child, 150, 50);
    // Device wheel events go to the window under the pointer, so the pointer must be over the
    // child before wheel() is called.
    input->set_cursor(cx, cy);

    struct Seen {
        unsigned button;
        bool sent;  // by XSendEvent, not by a device
        int x, y;
    };
    // Releases and other events are skipped, so each call stands for one wheel step.
    auto next_press = [&] {
        XEvent e{};
        EXPECT_TRUE(wait_event(
            d, [](const XEvent& ev) { return ev.type == ButtonPress; }, &e));
        return Seen{e.xbutton.button, e.xbutton.send_event != 0, e.xbutton.x, e.xbutton.y};
    };
    // Positive steps scroll down as button 5 and negative ones up as button 4, one press a step: 2
    // and then -1 give 5, 5, 4.
    input->wheel(2);
    input->wheel(-1);
    for (unsigned want : {5u, 5u, 4u}) {
        auto seen = next_press();
        EXPECT_EQ(seen.button, want);
        EXPECT_FALSE(seen.sent);
    }
    input->post_wheel(WindowHandle{child}, cx, cy, -1);
    auto posted = next_press();
    EXPECT_EQ(posted.button, 4u);
    EXPECT_TRUE(posted.sent);
    // post_wheel() is given root coordinates, but the event must carry them relative to the child,
    // which brings back the (150, 50) that on_root() started from.
    EXPECT_EQ(std::pair(posted.x, posted.y), std::pair(150, 50));

    // Keys go to the focused window; a pointer over the child keeps the focus there.
    XSetInputFocus(d, child, RevertToParent, CurrentTime);
    // The keys are sent on another connection, and the server keeps no order between connections.
    // Waiting here makes sure the focus has moved first.
    XSync(d, False);
    input->click_key(ArrowKey::Down);
    input->click_key(ArrowKey::Up);
    for (KeySym want : {XK_Down, XK_Up}) {
        XEvent e{};
        ASSERT_TRUE(wait_event(
            d, [](const XEvent& ev) { return ev.type == KeyPress; }, &e));
        // Index 0 is the key's unshifted symbol, so the event's modifier state has no effect on
        // the comparison.
        EXPECT_EQ(XLookupKeysym(&e.xkey, 0), want);
    }
    input->release_held();
}

TEST_F(InputTest, HeldModifiersAreSeenUntilReleased) {
    Display* d = display.get();
    EXPECT_FALSE(input->modifiers_held());
    for (KeySym sym : {XK_Shift_L, XK_Control_R, XK_Alt_L, XK_Super_L}) {
        const KeyCode code = XKeysymToKeycode(d, sym);
        // A keyboard map without this symbol has no key to press, so the symbol is skipped.
        if (code == 0) continue;
        XTestFakeKeyEvent(d, code, True, CurrentTime);
        // The key is pressed on the test's connection but the state is queried through `input`, so
        // the server must have handled the press before the query.
        XSync(d, False);
        EXPECT_TRUE(input->modifiers_held()) << XKeysymToString(sym);
        // Each key is released before the next is pressed, so a positive answer can come only from
        // the key named in the message.
        XTestFakeKeyEvent(d, code, False, CurrentTime);
        XSync(d, False);
        EXPECT_FALSE(input->modifiers_held()) << XKeysymToString(sym);
    }
}

}  // namespace
}  // namespace glimra::platform::x11
