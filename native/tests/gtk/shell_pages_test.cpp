// SPDX-License-Identifier: MIT
// Events to every page or to one, and the navigation lock, with real WebKitGTK views.
#include <gtk/gtk.h>

#include "shell_fixture.hpp"

namespace glimra::shell_test {
namespace {

// Opens pages through the shell, emits events from the program's side and reads back what the page
// scripts collected in window.got. Delivery is asynchronous, so the tests poll with spin_until,
// while refusals come back at once as error values. Where something must not happen, a later event
// or navigation that is known to arrive marks the point by which it would have shown. The
// navigation test uses the same idea on the view's load signals and the count of top-level
// windows.
class ShellPages : public ShellTest {};

// Runs as an async body, since it awaits each listen call; returning true only after the last one
// means the listeners are in place before the test emits. The listeners share one array, so got
// also records order across event names. The odd name would close a string literal and start a
// call if it were pasted into script text unescaped.
constexpr const char* listen_js = R"(
    window.got = [];
    for (const name of ["capture-ready", "overlay-hidden", 'odd ");alert(1);//']) {
        await glimra.listen(name, (e) => got.push(e));
    }
    window.stopPreview = await glimra.listen("preview-reload", (e) => got.push(e));
    return true;)";

TEST_F(ShellPages, EventsReachEveryPage) {
    WebKitWebView* views[] = {harness().open("one"), harness().open("two", "second.html")};
    for (auto* view : views) {
        ASSERT_TRUE(view);
        ASSERT_TRUE(run_js(view, listen_js));
    }
    // Serves both as the payload sent and as the payload expected, so numbers such as 1.5 must
    // survive the trip through JSON.
    const Json ready = {{"x", 0}, {"y", 0}, {"width", 2560}, {"height", 1440}, {"scale", 1.5}};
    ASSERT_TRUE(shell().emit("capture-ready", ready.dump()));
    ASSERT_TRUE(shell().emit("overlay-hidden", "null"));
    ASSERT_TRUE(shell().emit("odd \");alert(1);//", R"({"s": "</script>\u2028"})"));
    // No page listens for this name, and the event sent after it is expected directly behind the
    // odd one, so a stray delivery would break the comparison.
    ASSERT_TRUE(shell().emit("not-listened", "1"));
    ASSERT_TRUE(shell().emit("preview-reload", "null"));
    // The second page stops listening; the first keeps its listener.
    ASSERT_TRUE(run_js(views[1], "stopPreview(); return true;"));
    ASSERT_TRUE(shell().emit("preview-reload", "null"));

    const Json first = Json::array({
        {{"event", "capture-ready"}, {"payload", ready}},
        {{"event", "overlay-hidden"}, {"payload", nullptr}},
        {{"event", "odd \");alert(1);//"}, {"payload", {{"s", "</script>\u2028"}}}},
        {{"event", "preview-reload"}, {"payload", nullptr}},
        {{"event", "preview-reload"}, {"payload", nullptr}},
    });
    Json second = first;
    // Index 4 is the second preview-reload, sent after this page had stopped listening; the one at
    // index 3 came before that and stays.
    second.erase(4);
    EXPECT_TRUE(spin_until([&] { return *run_js(views[0], "return got;") == first; }))
        << run_js(views[0], "return got;")->dump();
    EXPECT_TRUE(spin_until([&] { return *run_js(views[1], "return got;") == second; }))
        << run_js(views[1], "return got;")->dump();
}

// The HUD's and the preview's events must not wake the overlay. A last event to every page
// marks the end, so the one page's silence is known rather than waited out.
TEST_F(ShellPages, AnEventToOneWindowReachesOnlyItsPage) {
    WebKitWebView* views[] = {harness().open("overlay"), harness().open("hud", "second.html")};
    for (auto* view : views) {
        ASSERT_TRUE(view);
        ASSERT_TRUE(run_js(view, listen_js));
    }
    // Sent before the event to every page, so if it leaked to the overlay it would sit ahead of
    // overlay-hidden there and the one-element comparison could not hold.
    ASSERT_TRUE(shell().emit_to("hud", "preview-reload", R"({"n": 1})"));
    ASSERT_TRUE(shell().emit("overlay-hidden", "null"));
    const Json hidden = {{"event", "overlay-hidden"}, {"payload", nullptr}};
    const Json hud = Json::array({{{"event", "preview-reload"}, {"payload", {{"n", 1}}}}, hidden});
    EXPECT_TRUE(spin_until([&] { return *run_js(views[1], "return got;") == hud; }))
        << run_js(views[1], "return got;")->dump();
    EXPECT_TRUE(spin_until([&] {
        return *run_js(views[0], "return got;") == Json::array({hidden});
    })) << run_js(views[0], "return got;")->dump();

    const std::pair<std::string, std::string> refused[] = {
        {"nowhere", "no window labelled nowhere"},
        {"hud", "the payload of preview-reload is not JSON"},
    };
    for (const auto& [label, error] : refused) {
        // Each case has a single fault: the unknown label gets valid JSON, and the existing window
        // gets a lone brace.
        auto sent = shell().emit_to(label, "preview-reload", label == "hud" ? "{" : "null");
        ASSERT_FALSE(sent) << label;
        EXPECT_EQ(sent.error(), error);
    }
}

// A capture right after start-up: the event goes out before the page has even loaded, and
// reaches its listener once the page's scripts, classic or modules, have registered it.
TEST_F(ShellPages, EventsSentWhileAPageLoadsArriveOnceItListens) {
    for (const char* page : {"listening.html", "module.html"}) {
        shell::WindowConfig config;
        config.label = "overlay";
        config.page = page;
        config.visible = false;
        ASSERT_TRUE(shell().create_window(config)) << page;
        // Emitted straight after the window is created, with no wait in between, so the event has
        // to be kept until the page listens.
        ASSERT_TRUE(shell().emit("capture-ready", R"({"x": 1})"));
        WebKitWebView* view = shell::gtk::testing::view_of(shell(), "overlay");
        ASSERT_TRUE(view && wait_ready(view)) << page;
        EXPECT_TRUE(spin_until([&] {
            // Falls back to null because got is undefined until the page's own script has run, and
            // the poll may come earlier than that.
            const auto got = run_js(view, "return window.got || null;");
            return got &&
                   *got == Json::parse(R"([{"event": "capture-ready", "payload": {"x": 1}}])");
        })) << page
            << ": " << run_js(view, "return window.got || null;")->dump();
        // Both rounds use the label overlay, so the first window has to go before the second is
        // created.
        shell::gtk::testing::destroy_window(shell(), "overlay");
    }
}

// The overlay warms once its page has loaded: asked for before the load it runs once the page
// is there (its listener registered), asked for after it at once; a window that is not there
// is refused.
TEST_F(ShellPages, WorkWaitingForAPageRunsOnceItHasLoaded) {
    shell::WindowConfig config;
    config.label = "overlay";
    config.page = "listening.html";
    config.visible = false;
    ASSERT_TRUE(shell().create_window(config));
    WebKitWebView* view = shell::gtk::testing::view_of(shell(), "overlay");
    ASSERT_TRUE(view);
    std::vector<std::string> seen;
    ASSERT_TRUE(shell().when_loaded("overlay", [&] {
        // Records the load state at the moment the callback runs, so a call made too early would
        // show up as "loading".
        seen.push_back(webkit_web_view_is_loading(view) ? "loading" : "loaded");
    }));
    EXPECT_TRUE(seen.empty());
    ASSERT_TRUE(wait_ready(view));
    EXPECT_TRUE(spin_until([&] { return !seen.empty(); }));
    ASSERT_TRUE(shell().when_loaded("overlay", [&] { seen.push_back("later"); }));
    // Nothing spins between the second when_loaded and this check, so "later" is there only if the
    // callback ran inside the call.
    EXPECT_EQ(seen, (std::vector<std::string>{"loaded", "later"}));
    const auto refused = shell().when_loaded("nowhere", [] {});
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error(), "no window labelled nowhere");
    shell::gtk::testing::destroy_window(shell(), "overlay");
}

TEST_F(ShellPages, PayloadsThatAreNotJsonAreRefused) {
    // Begins with a complete object and then closes a call, so a check that stopped after the
    // first JSON value would let it pass.
    auto sent = shell().emit("capture-ready", "{\"x\": 1}); alert(1); ({");
    ASSERT_FALSE(sent);
    EXPECT_EQ(sent.error(), "the payload of capture-ready is not JSON");
}

// Frees only the list, since GTK keeps ownership of the windows in it. The result is useful only
// against an earlier count.
int toplevel_count() {
    GList* all = gtk_window_list_toplevels();
    const int n = static_cast<int>(g_list_length(all));
    g_list_free(all);
    return n;
}

// Each attempt is followed by a navigation that is allowed (the view's own page again); once
// that one has arrived, the attempt before it has been decided.
TEST_F(ShellPages, NavigationStaysOnTheViewsOwnPage) {
    // The last two stay within the app scheme, so matching on scheme and host would not be enough:
    // the query counts as well.
    const std::pair<const char*, const char*> attempts[] = {
        {"script", "location.href = 'https://example.org/';"},
        {"link",
         "const a = document.createElement('a'); a.href = 'https://example.org/a';"
         " document.body.append(a); a.click();"},
        {"form",
         "const f = document.createElement('form'); f.action = 'https://example.org/f';"
         " f.method = 'post'; document.body.append(f); f.submit();"},
        {"new window", "window.opened = window.open('app://localhost/second.html');"},
        {"blank target",
         "const b = document.createElement('a'); b.href = 'app://localhost/blank.html';"
         " b.target = '_blank'; document.body.append(b); b.click();"},
        {"other scheme", "location.href = 'glim://localhost/frozen';"},
        {"another of the program's pages", "location.href = 'app://localhost/second.html';"},
        {"its own page with another query", "location.href = 'app://localhost/blank.html?x=1';"},
    };
    WebKitWebView* view = harness().open("nav");
    ASSERT_TRUE(view);
    std::vector<std::string> committed;
    // The plus turns the lambda into a plain function pointer, which G_CALLBACK can cast. Only
    // commits are recorded, so a navigation refused before that point leaves no entry.
    auto on_load = +[](WebKitWebView* v, WebKitLoadEvent event, gpointer data) {
        if (event == WEBKIT_LOAD_COMMITTED) {
            static_cast<std::vector<std::string>*>(data)->emplace_back(webkit_web_view_get_uri(v));
        }
    };
    // Connected once the page is open, so its first load is not counted and the list length can be
    // compared with the round number. The handler holds a pointer to a local vector, hence the
    // disconnect at the end.
    const gulong id = g_signal_connect(view, "load-changed", G_CALLBACK(on_load), &committed);
    const int windows = toplevel_count();
    int round = 0;
    for (const auto& [name, js] : attempts) {
        ++round;
        const std::string sentinel = "app://localhost/blank.html";
        ASSERT_TRUE(run_js(view, std::string(js) + " return true;")) << name;
        // The timer lets the script hand back its result before the navigation replaces the page
        // it runs in.
        ASSERT_TRUE(run_js(view, "setTimeout(() => { location.href = '" + sentinel +
                                     "'; }, 0);"
                                     " return true;"));
        // The last address alone proves nothing, as it is left over from the round before; the
        // length must have grown too. At least, rather than exactly, lets a leaked attempt reach
        // the check below instead of timing out: in round 3 a form that got through would make
        // four commits where three are expected.
        ASSERT_TRUE(spin_until([&] {
            return committed.size() >= static_cast<std::size_t>(round) &&
                   committed.back() == sentinel && !webkit_web_view_is_loading(view);
        })) << name
            << ": the allowed navigation did not arrive";
        EXPECT_EQ(committed.size(), static_cast<std::size_t>(round)) << name << " got through";
        EXPECT_EQ(toplevel_count(), windows) << name << " opened a window";
    }
    g_signal_handler_disconnect(view, id);
    EXPECT_EQ(*run_js(view, "return typeof window.glimra;"), "object");
}

}  // namespace
}  // namespace glimra::shell_test
