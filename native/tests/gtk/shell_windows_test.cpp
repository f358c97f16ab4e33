// SPDX-License-Identifier: MIT
// Windows by label under a real X server and Openbox: the overlay's configuration, moves and
// sizes in physical pixels, keyboard focus, and pages that keep running while hidden.
#include <algorithm>
#include <fstream>
#include <string>

#include "app/config.hpp"
#include "shell_fixture.hpp"

// Last: Xlib's macros (None, Bool) would break the C++ headers above.
#include "x_probe.hpp"

#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace glimra::shell_test {
namespace {

shell::WindowConfig overlay_config() {
    // A copy of the program's first window entry, so the tests follow its real label, size and
    // flags; at() throws if the program configures no window.
    shell::WindowConfig config = app::app_config().windows.at(0);
    config.page = "blank.html";  // the real overlay page has tests of its own
    return config;
}

class ShellWindows : public ShellTest {};

TEST_F(ShellWindows, TheOverlayIsMadeFromTheProgramsConfiguration) {
    const shell::WindowConfig config = overlay_config();
    ASSERT_EQ(config.label, "overlay");
    ASSERT_TRUE(shell().create_window(config));
    GtkWindow* window = shell::gtk::testing::window_of(shell(), "overlay");
    WebKitWebView* view = shell::gtk::testing::view_of(shell(), "overlay");
    ASSERT_TRUE(window && view);
    // Hidden at start, yet its page loads and runs.
    ASSERT_TRUE(wait_ready(view));
    EXPECT_FALSE(gtk_widget_get_visible(GTK_WIDGET(window)));
    EXPECT_EQ(*run_js(view, "return document.visibilityState;"), "hidden");
    EXPECT_STREQ(gtk_window_get_title(window), "Glimra");
    EXPECT_FALSE(gtk_window_get_decorated(window));
    // The pair matters: showing the window must not take the focus, yet focus() must be able to
    // give it the keyboard later.
    EXPECT_FALSE(gtk_window_get_focus_on_map(window));
    EXPECT_TRUE(gtk_window_get_accept_focus(window));
    // The window icon is the embedded icon set.
    std::vector<int> icon_sizes;
    GList* icons = gtk_window_get_default_icon_list();
    for (GList* l = icons; l; l = l->next)
        icon_sizes.push_back(gdk_pixbuf_get_width(GDK_PIXBUF(l->data)));
    // The list belongs to the caller but the pixbufs in it do not, so the list alone is freed.
    g_list_free(icons);
    EXPECT_EQ(icon_sizes, (std::vector<int>{32, 128, 256}));

    ASSERT_TRUE(shell().show("overlay"));
    // The window manager maps the window and sets its state in its own time, so both are polled
    // for; a check right after show() could come too early.
    ASSERT_TRUE(spin_until([&] {
        const auto state = atom_list(window, "_NET_WM_STATE");
        return x_geometry(window).viewable && std::ranges::count(state, "_NET_WM_STATE_ABOVE") == 1;
    })) << "not shown on top";
    const auto state = atom_list(window, "_NET_WM_STATE");
    EXPECT_EQ(std::ranges::count(state, "_NET_WM_STATE_SKIP_TASKBAR"), 1);
    EXPECT_EQ(std::ranges::count(state, "_NET_WM_STATE_SKIP_PAGER"), 1);
    const Geometry g = x_geometry(window);
    EXPECT_EQ(g.width, 800u);
    EXPECT_EQ(g.height, 600u);
    // Not resizable, as the window manager sees it: the smallest and largest size are one.
    XSizeHints hints{};
    long supplied = 0;
    ASSERT_TRUE(XGetWMNormalHints(x_display(), x_window(window), &hints, &supplied));
    EXPECT_TRUE((hints.flags & PMinSize) && (hints.flags & PMaxSize));
    EXPECT_EQ(std::pair(hints.min_width, hints.min_height), std::pair(800, 600));
    EXPECT_EQ(std::pair(hints.max_width, hints.max_height), std::pair(800, 600));
    EXPECT_FALSE(has_input_focus(window)) << "the overlay took the focus when shown";
}

TEST_F(ShellWindows, MovesAndSizesTakeEffectShownOrHidden) {
    ASSERT_TRUE(shell().create_window(overlay_config()));
    GtkWindow* window = shell::gtk::testing::window_of(shell(), "overlay");
    WebKitWebView* view = shell::gtk::testing::view_of(shell(), "overlay");
    ASSERT_TRUE(wait_ready(view));
    struct Step {
        int x, y;
        unsigned width, height;
        bool show_after;
    };
    // Hidden first (as the capture flow does), then resized while shown, then down to a
    // pill-sized window below WebKit's 200 px floor.
    const Step steps[] = {
        {120, 80, 640, 360, true}, {0, 0, 1280, 720, false}, {1000, 900, 300, 40, false}};
    // The first step moves and sizes the window while it is hidden and then shows it; the others
    // act on the window already on screen.
    for (const Step& s : steps) {
        ASSERT_TRUE(shell().set_position("overlay", s.x, s.y));
        ASSERT_TRUE(shell().set_size("overlay", s.width, s.height));
        if (s.show_after) {
            ASSERT_TRUE(shell().show("overlay"));
        }
        const Geometry want{s.x, s.y, s.width, s.height, true};
        EXPECT_TRUE(spin_until([&] { return x_geometry(window) == want; }, 5s))
            << "wanted " << want << ", got " << x_geometry(window);
        // The page itself gets the whole size.
        EXPECT_TRUE(spin_until([&] {
            // innerWidth and innerHeight count CSS pixels, so this equality with physical pixels
            // holds at a scale of 1.
            return *run_js(view, "return [innerWidth, innerHeight];") == Json({s.width, s.height});
        })) << run_js(view, "return [innerWidth, innerHeight];")->dump();
    }
    // A hide and show keeps the place.
    ASSERT_TRUE(shell().hide("overlay"));
    // Without this wait the window might still be on screen in its old place, and the check after
    // show() could pass before the hide had happened.
    ASSERT_TRUE(spin_until([&] { return !x_geometry(window).viewable; }));
    ASSERT_TRUE(shell().show("overlay"));
    const Geometry last{1000, 900, 300, 40, true};
    EXPECT_TRUE(spin_until([&] { return x_geometry(window) == last; }, 5s))
        << "got " << x_geometry(window);
}

TEST_F(ShellWindows, FocusGivesThePageTheKeyboard) {
    ASSERT_TRUE(shell().create_window(overlay_config()));
    GtkWindow* window = shell::gtk::testing::window_of(shell(), "overlay");
    WebKitWebView* view = shell::gtk::testing::view_of(shell(), "overlay");
    ASSERT_TRUE(wait_ready(view));
    ASSERT_TRUE(run_js(view,
                       "window.keys = []; addEventListener('keydown', (e) => keys.push(e.key));"
                       " return true;"));
    ASSERT_TRUE(shell().set_position("overlay", 0, 0));
    ASSERT_TRUE(shell().show("overlay"));
    // X gives the input focus only to a viewable window, so this wait comes before focus().
    ASSERT_TRUE(spin_until([&] { return x_geometry(window).viewable; }));
    ASSERT_TRUE(shell().focus("overlay"));
    ASSERT_TRUE(spin_until([&] { return has_input_focus(window); }, 5s)) << "no X input focus";
    // The window having the X focus does not yet mean that the page has it, so the page is asked
    // too before a key is sent.
    EXPECT_TRUE(spin_until([&] { return *run_js(view, "return document.hasFocus();") == true; }));

    Display* dpy = x_display();
    const KeyCode a = XKeysymToKeycode(dpy, XK_a);
    XTestFakeKeyEvent(dpy, a, True, 0);
    // Without the release the key stays down and the server could repeat it, so that the page
    // would count more than one "a".
    XTestFakeKeyEvent(dpy, a, False, 0);
    // Xlib keeps requests in a buffer; without the flush the key events might not leave while the
    // test waits for them.
    XFlush(dpy);
    EXPECT_TRUE(spin_until([&] { return *run_js(view, "return keys;") == Json({"a"}); }, 5s))
        << run_js(view, "return keys;")->dump();
}

TEST_F(ShellWindows, HiddenPagesKeepTheirTimers) {
    WebKitWebView* view = harness().open("timers");
    ASSERT_TRUE(view);
    // Throttled, each of these waits would last a second.
    auto result = run_js(view, R"(
        const start = performance.now();
        for (let i = 0; i < 5; i++) await new Promise((done) => setTimeout(done, 10));
        return [document.visibilityState, performance.now() - start];)");
    ASSERT_TRUE(result) << result.error();
    EXPECT_EQ((*result)[0], "hidden");
    // Five waits of 10 ms take about 50 ms, or 5 s if each is stretched to a second. The limit
    // lies between the two and leaves room for a slow machine.
    EXPECT_LT((*result)[1].get<double>(), 2500.0);
}

TEST_F(ShellWindows, WindowsAreFoundByLabelAndMadeAgainAfterTheUserClosesThem) {
    shell::WindowConfig hud;
    hud.label = "hud";
    hud.page = "blank.html";
    hud.title = "Glimra";
    hud.visible = false;
    ASSERT_FALSE(shell().has_window("hud"));
    ASSERT_TRUE(shell().create_window(hud));
    EXPECT_TRUE(shell().has_window("hud"));
    // Hidden windows count too: the label is taken from creation on, not from the first show.
    EXPECT_EQ(shell().create_window(hud).error(), "a window labelled hud exists");

    const std::string missing = "no window labelled nowhere";
    EXPECT_EQ(shell().set_position("nowhere", 0, 0).error(), missing);
    EXPECT_EQ(shell().set_size("nowhere", 1, 1).error(), missing);
    EXPECT_EQ(shell().show("nowhere").error(), missing);
    EXPECT_EQ(shell().hide("nowhere").error(), missing);
    EXPECT_EQ(shell().set_always_on_top("nowhere", true).error(), missing);
    EXPECT_EQ(shell().focus("nowhere").error(), missing);

    ASSERT_TRUE(shell().show("hud"));
    // gtk_window_close stands for the user's close. It does nothing on a window that is not
    // realized, hence the show() before it, and it takes effect from the main loop, hence the wait
    // after it.
    gtk_window_close(shell::gtk::testing::window_of(shell(), "hud"));
    ASSERT_TRUE(spin_until([&] { return !shell().has_window("hud"); }));
    ASSERT_TRUE(shell().create_window(hud));
    EXPECT_TRUE(wait_ready(shell::gtk::testing::view_of(shell(), "hud")));
}

TEST_F(ShellWindows, AWindowTheProgramMadeEndsOnItsAskAfterTheEventAndTellsOfTheUsersClose) {
    int told = 0;
    shell::WindowConfig pin;
    pin.label = "pin-1";
    pin.page = "blank.html";
    pin.title = "Glimra pin 1";
    pin.visible = true;
    // The count is captured by reference, so told must outlive the windows made from this
    // configuration; the test waits until both are gone.
    pin.on_closed = [&told] { ++told; };
    ASSERT_TRUE(shell().create_window(pin));
    GtkWindow* window = shell::gtk::testing::window_of(shell(), "pin-1");
    ASSERT_TRUE(spin_until([&] { return x_geometry(window).viewable; }));
    gtk_window_close(window);
    ASSERT_TRUE(spin_until([&] { return !shell().has_window("pin-1"); }));
    EXPECT_EQ(told, 1);

    // The program's own close: hidden at once, gone once the current event is done, not told.
    ASSERT_TRUE(shell().create_window(pin));
    // No wait comes between this call and the next two checks, so they see the state in the
    // middle: hidden, but with the label still taken.
    ASSERT_TRUE(shell().close_window("pin-1"));
    EXPECT_FALSE(shell().is_visible("pin-1"));
    EXPECT_TRUE(shell().has_window("pin-1"));
    ASSERT_TRUE(spin_until([&] { return !shell().has_window("pin-1"); }));
    EXPECT_EQ(told, 1);
    EXPECT_EQ(shell().close_window("pin-1").error(), "no window labelled pin-1");
}

// This test makes its own shell because the rule is tied to windows given to build(): one made by
// create_window(), as in the tests above, is gone after the same close.
TEST(ShellConfiguredWindows, ClosingTheOverlayOnlyHidesIt) {
    // A user's Alt+F4 on the overlay must not take the program's only capture window away.
    shell::gtk::testing::Options options;
    options.pages = {{"blank.html", blank_page}};
    auto made = shell::gtk::testing::make_shell(0, nullptr, std::move(options));
    ASSERT_TRUE(made.has_value()) << made.error();
    // made keeps the ownership, so the reference is good for as long as made lives. A name before
    // :: skips variables, so shell:: below still means the namespace.
    auto& shell = **made;
    shell::AppConfig config;
    config.windows = {overlay_config()};
    ASSERT_TRUE(shell.build(config));
    shell.make_windows_now();
    ASSERT_TRUE(shell.show("overlay"));
    GtkWindow* window = shell::gtk::testing::window_of(shell, "overlay");
    ASSERT_TRUE(spin_until([&] { return x_geometry(window).viewable; }));
    gtk_window_close(window);
    EXPECT_TRUE(spin_until([&] { return !x_geometry(window).viewable; }));
    EXPECT_TRUE(shell.has_window("overlay"));
    // The same pointer shows that the window was hidden and not made anew.
    EXPECT_EQ(shell::gtk::testing::window_of(shell, "overlay"), window);
    ASSERT_TRUE(shell.show("overlay"));
    EXPECT_TRUE(spin_until([&] { return x_geometry(window).viewable; }));
    // Nor may the program end it.
    EXPECT_EQ(shell.close_window("overlay").error(),
              "the window overlay lives as long as the program");
    EXPECT_TRUE(shell.has_window("overlay"));
}

}  // namespace
}  // namespace glimra::shell_test

namespace glimra::shell_test {
namespace {

// Bytes of System V shared memory this process has mapped: cairo's pools for drawing
// windows through the X server.
std::size_t shared_segments_mapped() {
    // Each mapping in smaps starts with a line that ends in its path, if it has one, and goes on
    // with field lines. A System V segment has /SYSV in that first line, so the flag carries this
    // fact to the Size line.
    std::ifstream maps("/proc/self/smaps");
    std::size_t total = 0;
    bool segment = false;
    for (std::string line; std::getline(maps, line);) {
        if (line.find("/SYSV") != std::string::npos) {
            segment = true;
        } else if (line.rfind("Size:", 0) == 0) {
            // Size is in kB and stoul stops at the unit: "Size: 16384 kB" adds 16384 * 1024 =
            // 16777216 bytes.
            if (segment) total += std::stoul(line.substr(5)) * 1024;
            segment = false;
        }
    }
    return total;
}

TEST_F(ShellTest, ALargeWindowsDrawingMemoryIsGivenBackWhenItCloses) {
    const std::size_t before = shared_segments_mapped();
    WebKitWebView* view = harness().open("large", "blank.html", true);
    ASSERT_TRUE(view);
    // At four bytes a pixel, 3200 by 2000 is 25600000 bytes, well above the growth of 16777216
    // bytes asked for below.
    ASSERT_TRUE(shell().set_size("large", 3200, 2000).has_value());
    // The gradient and the height give the page a large area to paint. The first frame callback
    // runs before its frame is painted, so the script waits for a second one, a frame later.
    auto painted = run_js(view, R"js(
        document.body.style.background = "linear-gradient(45deg, #123, #9ab, #f60)";
        document.body.style.minHeight = "2000px";
        await new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r)));
        return true;)js");
    ASSERT_TRUE(painted) << painted.error();
    // Without this check the last one would pass even if no shared memory had ever been mapped.
    ASSERT_TRUE(spin_until([&] { return shared_segments_mapped() >= before + (16u << 20); }))
        << "the window never drew through shared memory: " << shared_segments_mapped();
    ASSERT_TRUE(shell().close_window("large").has_value());
    // All of it back, and any idle pool from before with it.
    EXPECT_TRUE(spin_until([&] { return shared_segments_mapped() <= before; }))
        << (shared_segments_mapped() - before) / (1 << 20) << " MB more still mapped";
}

}  // namespace
}  // namespace glimra::shell_test
