// SPDX-License-Identifier: MIT
// The HUD window under a real X server and Openbox, without a compositor: over a focused
// window it stays out of the focus, is cut to its pill, and lets clicks through.
#include "app/hud_window.hpp"
#include "shell_fixture.hpp"

// Last: Xlib's macros (None, Bool) would break the C++ headers above.
#include "x_probe.hpp"

#include <X11/extensions/XTest.h>
#include <X11/extensions/shape.h>

namespace glimra::shell_test {
namespace {

// The rectangles of one of the window's shapes, in window coordinates.
std::vector<XRectangle> shape_of(GtkWindow* window, int kind) {
    int count = 0, ordering = 0;
    XRectangle* rects = XShapeGetRectangles(x_display(), x_window(window), kind, &count, &ordering);
    std::vector<XRectangle> out(rects, rects + count);
    if (rects) XFree(rects);
    return out;
}

// Where the top-level holding `window` is among the root's children, bottom first.
int stacking_index(Window window) {
    Display* dpy = x_display();
    Window root = DefaultRootWindow(dpy), parent = window, top = window;
    Window* kids = nullptr;
    unsigned count = 0;
    while (parent != root) {  // up to the child of the root: a window manager frame, or itself
        top = parent;
        if (!XQueryTree(dpy, top, &root, &parent, &kids, &count)) return -1;
        if (kids) XFree(kids);
    }
    int index = -1;
    if (XQueryTree(dpy, root, &root, &parent, &kids, &count)) {
        for (unsigned i = 0; i < count; ++i) {
            if (kids[i] == top) index = static_cast<int>(i);
        }
        if (kids) XFree(kids);
    }
    return index;
}

bool covers(const std::vector<XRectangle>& shape, int x, int y) {
    for (const XRectangle& r : shape) {
        if (x >= r.x && x < r.x + r.width && y >= r.y && y < r.y + r.height) return true;
    }
    return false;
}

class HudWindow : public ShellTest {};

TEST_F(HudWindow, StaysOutOfTheFocusIsCutToThePillAndLetsClicksThrough) {
    ASSERT_FALSE(gdk_screen_is_composited(gdk_screen_get_default()))
        << "this test wants no compositor";
    // The scrolled window: focused, under the HUD, counting the clicks it gets.
    WebKitWebView* target_view = harness().open("target", "blank.html", true);
    GtkWindow* target = shell::gtk::testing::window_of(shell(), "target");
    ASSERT_TRUE(shell().set_position("target", 0, 0));
    ASSERT_TRUE(shell().set_size("target", 800, 400));
    ASSERT_TRUE(
        run_js(target_view,
               "window.clicks = 0; addEventListener('mousedown', () => clicks++); return true;"));
    ASSERT_TRUE(shell().focus("target"));
    ASSERT_TRUE(spin_until([&] { return has_input_focus(target); }, 5s));

    int polls = 0;
    harness().on_invoke = [&](shell::Invocation call) {
        ++polls;
        call.reply(call.command == "hud_text"
                       ? Json("Couldn't scroll this window. Scroll it yourself, then press Esc")
                       : Json(nullptr));
    };
    ASSERT_TRUE(shell().create_window(app::hud_window_config()));
    GtkWindow* hud = shell::gtk::testing::window_of(shell(), "hud");
    WebKitWebView* hud_view = shell::gtk::testing::view_of(shell(), "hud");
    ASSERT_TRUE(wait_ready(hud_view));
    ASSERT_TRUE(shell().set_size("hud", 470, 50));
    ASSERT_TRUE(shell().set_position("hud", 100, 100));
    ASSERT_TRUE(shell().set_focusable("hud", false));
    ASSERT_TRUE(shell().show("hud"));
    ASSERT_TRUE(spin_until(
        [&] {
            return x_geometry(hud) == Geometry{100, 100, 470, 50, true};
        },
        5s))
        << x_geometry(hud);
    // Unmanaged, so no window manager frame takes its clicks, focuses or decorates it.
    XWindowAttributes attrs;
    ASSERT_TRUE(XGetWindowAttributes(x_display(), x_window(hud), &attrs));
    EXPECT_TRUE(attrs.override_redirect);
    EXPECT_FALSE(gtk_window_get_accept_focus(hud) || gtk_window_get_focus_on_map(hud));

    // The scroll capture brings the target to the front after showing the HUD: it stays below.
    ASSERT_TRUE(shell().focus("target"));
    ASSERT_TRUE(spin_until([&] { return has_input_focus(target); }, 5s));
    EXPECT_GT(stacking_index(x_window(hud)), stacking_index(x_window(target)));

    // The page's poll reached the pill.
    EXPECT_TRUE(spin_until([&] {
        return *run_js(hud_view, "return document.getElementById('t').textContent;") ==
               "Couldn't scroll this window. Scroll it yourself, then press Esc";
    }));
    EXPECT_TRUE(has_input_focus(target)) << "the HUD took the focus when shown";
    EXPECT_EQ(active_window(), x_window(target));

    // The bar with round ends: the middle 40 of 50 rows, the corners left out.
    std::vector<XRectangle> bounding;
    ASSERT_TRUE(spin_until(
        [&] {
            bounding = shape_of(hud, ShapeBounding);
            return covers(bounding, 235, 25) && !covers(bounding, 235, 2);
        },
        5s));
    struct Probe {
        int x, y;
        bool inside;
    };
    for (const Probe& p : {Probe{0, 25, true}, Probe{469, 25, true}, Probe{235, 5, true},
                           Probe{235, 44, true}, Probe{235, 4, false}, Probe{235, 45, false},
                           Probe{1, 6, false}, Probe{468, 43, false}, Probe{20, 5, true}}) {
        EXPECT_EQ(covers(bounding, p.x, p.y), p.inside) << p.x << "," << p.y;
    }
    EXPECT_TRUE(shape_of(hud, ShapeInput).empty()) << "takes pointer input";

    // A click on the pill lands in the window below, which keeps the focus.
    Display* dpy = x_display();
    XTestFakeMotionEvent(dpy, -1, 100 + 235, 100 + 25, 0);
    XTestFakeButtonEvent(dpy, 1, True, 0);
    XTestFakeButtonEvent(dpy, 1, False, 0);
    XFlush(dpy);
    EXPECT_TRUE(spin_until([&] { return *run_js(target_view, "return clicks;") == 1; }, 5s));
    EXPECT_TRUE(has_input_focus(target));
    EXPECT_EQ(active_window(), x_window(target));
    EXPECT_GT(polls, 0);
    harness().on_invoke = nullptr;
}

}  // namespace
}  // namespace glimra::shell_test
