// SPDX-License-Identifier: MIT
// The page bridge with a real WebKitGTK view: JSON and raw-body calls, error texts, the
// program's own dispatcher, and who may call at all.
#include <thread>

#include "app/app.hpp"
#include "app/commands.hpp"
#include "core/limits.hpp"
#include "platform/x11/x11_platform.hpp"
#include "shell/gtk/gtk_shell_testing.hpp"
#include "shell_fixture.hpp"

namespace glimra::shell_test {
namespace {

// Each test sets `on_invoke` to its own handler, opens a hidden page and runs a script there that
// calls native code, either through `glimra.invoke` or straight at the message handler and the
// `glimra-ipc` scheme. `run_js` turns the main loop until the script settles, so handlers run
// during that wait and what they recorded can be checked afterwards. The suite shares one shell: a
// setting changed on it outlasts the test, while windows and the handler are cleared in
// `TearDown`.
class ShellBridge : public ShellTest {};

TEST_F(ShellBridge, JsonCallsRoundTripAndMayBeAnsweredFromAWorker) {
    struct Case {
        const char* js_args;
        Json args;    // as the handler sees them
        Json answer;  // what the handler replies
    };
    // The first row carries quotes, a closing script tag and non-ASCII text, which careless
    // quoting would break. `undefined` arrives as an empty object, not as null. 4294967295 is the
    // largest unsigned 32-bit value, so it shows that numbers above the signed range survive.
    const Case cases[] = {
        {"{a: 1, s: 'é \"q\" </script>', list: [true, null, 2.5]}",
         {{"a", 1}, {"s", "é \"q\" </script>"}, {"list", {true, nullptr, 2.5}}},
         {{"nested", {{"ok", true}}}}},
        {"undefined", Json::object(), nullptr},
        {"{x: 4294967295}", {{"x", 4294967295u}}, "/home/user/Pictures/Glimra/a b.png"},
    };
    const auto main_thread = std::this_thread::get_id();
    std::vector<std::pair<std::string, Json>> seen;
    bool on_main = true;
    std::size_t next = 0;
    // `next` is advanced here while the lambda for the pool is built, so the worker gets its own
    // copy of the answer and touches none of the test's locals.
    harness().on_invoke = [&](shell::Invocation call) {
        on_main = on_main && std::this_thread::get_id() == main_thread;
        seen.emplace_back(call.command, std::get<Json>(call.body));
        // Answered later, from a pool thread, as the background commands do.
        shell().spawn(
            [reply = std::move(call.reply), answer = cases[next++].answer] { reply(answer); });
    };
    WebKitWebView* view = harness().open("json");
    ASSERT_TRUE(view);
    for (const Case& c : cases) {
        auto result = run_js(
            view, std::string("return await glimra.invoke('scroll_note', ") + c.js_args + ");");
        ASSERT_TRUE(result) << result.error();
        EXPECT_EQ(*result, c.answer) << c.js_args;
        // `run_js` returns only after the reply, so the last entry belongs to this case.
        EXPECT_EQ(seen.back(), (std::pair<std::string, Json>{"scroll_note", c.args}));
    }
    EXPECT_TRUE(on_main) << "the invoke handler must run on the main thread";
}

// Must stay the same formula as `make` in the script below. The shifted term makes neighbouring
// 256-byte blocks differ: byte 0 is 0, but byte 256 is (7936 + 1) & 255 = 1, so a block lost or
// moved by 256 bytes shows up. The pattern repeats only after 65536 bytes.
std::uint8_t pattern_byte(std::size_t i) {
    return static_cast<std::uint8_t>((i * 31 + (i >> 8)) & 255);
}

TEST_F(ShellBridge, RawBodiesArriveByteForByte) {
    std::vector<std::pair<std::string, std::vector<std::uint8_t>>> seen;
    harness().on_invoke = [&](shell::Invocation call) {
        auto bytes = std::get<std::vector<std::uint8_t>>(std::move(call.body));
        // Read before the next line moves the vector away, since the reply needs the size
        // afterwards.
        const auto size = bytes.size();
        seen.emplace_back(call.command, std::move(bytes));
        call.reply(Json(size));
    };
    WebKitWebView* view = harness().open("raw");
    ASSERT_TRUE(view);
    // Covers a large typed array, a bare `ArrayBuffer`, an empty body and a command name with
    // characters that have a meaning in a URL. Each call is awaited before the next begins, so
    // `seen` fills in this order.
    auto result = run_js(view, R"(
        const make = (n) => {
            const b = new Uint8Array(n);
            for (let i = 0; i < n; i++) b[i] = (i * 31 + (i >> 8)) & 255;
            return b;
        };
        return [
            await glimra.invoke("copy_image", make(8 * 1024 * 1024)),
            await glimra.invoke("save_image", make(1000).buffer),
            await glimra.invoke("copy_image", new Uint8Array(0)),
            await glimra.invoke("odd name/ä?#", make(3)),
        ];)");
    ASSERT_TRUE(result) << result.error();
    EXPECT_EQ(*result, Json({8 * 1024 * 1024, 1000, 0, 3}));
    // Stops the test on a wrong count, because the loop below indexes the four entries of
    // `expected` by the position in `seen`.
    ASSERT_EQ(seen.size(), 4u);
    const std::pair<const char*, std::size_t> expected[] = {{"copy_image", 8 * 1024 * 1024},
                                                            {"save_image", 1000},
                                                            {"copy_image", 0},
                                                            {"odd name/ä?#", 3}};
    for (std::size_t k = 0; k < seen.size(); ++k) {
        EXPECT_EQ(seen[k].first, expected[k].first);
        const auto& bytes = seen[k].second;
        ASSERT_EQ(bytes.size(), expected[k].second);
        // Mismatches are counted and checked once per call; an expectation for each byte could
        // print millions of failures for the 8 MiB body.
        std::size_t wrong = 0;
        for (std::size_t i = 0; i < bytes.size(); ++i) wrong += bytes[i] != pattern_byte(i);
        EXPECT_EQ(wrong, 0u) << "bytes changed on the way, call " << k;
    }
}

// A hostile page of our origin talking to the bridge directly, not through the bridge script.
TEST_F(ShellBridge, DeclaredLengthsAndDeepJsonFromAPageAreNotTrusted) {
    std::vector<std::size_t> sizes;
    harness().on_invoke = [&](shell::Invocation call) {
        // `get_if` gives null for a JSON body instead of throwing, so a JSON call that got this
        // far would be recorded as size 0 and fail the final check on `sizes`.
        const auto* bytes = std::get_if<std::vector<std::uint8_t>>(&call.body);
        sizes.push_back(bytes ? bytes->size() : 0);
        call.reply(Json(sizes.back()));
    };
    WebKitWebView* view = harness().open("hostile");
    ASSERT_TRUE(view);
    // `n` is the length the page declares and may differ from what it sends. The nested arguments
    // are joined as text, 100000 brackets deep, and posted to the message handler directly.
    auto result = run_js(view, R"(
        const post = async (n, body) => {
            const r = await fetch("glimra-ipc://localhost/copy_image?n=" + n,
                                  {method: "POST", body});
            return [r.status, await r.text()];
        };
        const deep = "[".repeat(100000) + "]".repeat(100000);
        let nested;
        try {
            nested = await window.webkit.messageHandlers.glimra.postMessage(
                '{"cmd":"start_scroll_capture","args":{"x":' + deep + '}}');
        } catch (e) {
            nested = String(e.message || e);
        }
        return [await post(200000000, new Uint8Array([7])), await post(5, new Uint8Array(3000)),
                await post(2147483647, new Uint8Array([7])), nested];)");
    ASSERT_TRUE(result) << result.error();
    EXPECT_EQ((*result)[0], Json({200, "1"}));     // the byte that came, not the 200 MB declared
    EXPECT_EQ((*result)[1], Json({200, "3000"}));  // nor a declared length that is too short
    // 2147483647 is above the 268435456 limit and is refused on the declaration alone, though one
    // byte was sent. The 200000000 of the first call is below it, so that call went on to its real
    // body.
    EXPECT_EQ((*result)[2], Json({500, "the request body is larger than 268435456 bytes"}));
    EXPECT_EQ((*result)[3], "the command's arguments are nested too deeply");
    // Two entries for four calls: neither the oversized declaration nor the nested JSON reached
    // the handler.
    EXPECT_EQ(sizes, (std::vector<std::size_t>{1, 3000}));
}

TEST_F(ShellBridge, ABodyOverTheProgramsLimitIsRefusedFromItsDeclaredLengthOrAsItArrives) {
    std::vector<std::size_t> sizes;
    harness().on_invoke = [&](shell::Invocation call) {
        sizes.push_back(std::get<std::vector<std::uint8_t>>(call.body).size());
        call.reply(Json(sizes.back()));
    };
    shell().set_body_limit(1000);
    WebKitWebView* view = harness().open("limited");
    ASSERT_TRUE(view);
    // Takes the limit of 1000 from both sides: declared 1001 with one byte sent, declared 5 with
    // 3000 sent, and exactly 1000, which is still accepted. The last call goes through
    // `glimra.invoke`, whose rejection value is returned by the `catch`.
    auto result = run_js(view, R"(
        const post = async (n, size) => {
            const r = await fetch("glimra-ipc://localhost/copy_image?n=" + n,
                                  {method: "POST", body: new Uint8Array(size)});
            return [r.status, await r.text()];
        };
        return [await post(1001, 1), await post(5, 3000), await post(1000, 1000),
                await glimra.invoke("copy_image", new Uint8Array(1001)).catch((e) => e)];)");
    ASSERT_TRUE(result) << result.error();
    const Json refused = {500, "the request body is larger than 1000 bytes"};
    EXPECT_EQ((*result)[0], refused);  // declared: refused before a byte is read
    EXPECT_EQ((*result)[1], refused);  // a length that lies: refused as the bytes come
    EXPECT_EQ((*result)[2], Json({200, "1000"}));
    // The bridge script rejects with the text alone, so only the second element, without the
    // status 500, is compared.
    EXPECT_EQ((*result)[3], refused[1]);
    EXPECT_EQ(sizes, (std::vector<std::size_t>{1000}));
    // The shell is shared by the suite, so a limit left at 1000 would refuse the larger bodies of
    // tests that run later.
    shell().set_body_limit(core::max_raw_body_bytes);
}

TEST_F(ShellBridge, ErrorsReachThePageAsThePlainNativeText) {
    const std::string texts[] = {"expected raw PNG bytes", "Save failed: «ä» 'quoted' \"too\"\n2"};
    std::size_t next = 0;
    harness().on_invoke = [&](shell::Invocation call) {
        // Each text serves two calls, one with JSON and one with raw bytes: calls 0 and 1 get the
        // first text, calls 2 and 3 the second.
        call.reply(std::unexpected(texts[next++ / 2]));
    };
    WebKitWebView* view = harness().open("errors");
    ASSERT_TRUE(view);
    for (const std::string& text : texts) {
        for (const char* args : {"{}", "new Uint8Array([1, 2, 3])"}) {
            // Returning `typeof e` with the value shows that the page catches a plain string and
            // not an `Error` object wrapped around it.
            auto result =
                run_js(view, std::string("try { await glimra.invoke('copy_image', ") + args +
                                 "); return 'resolved'; }"
                                 " catch (e) { return [typeof e, e]; }");
            ASSERT_TRUE(result) << result.error();
            EXPECT_EQ(*result, Json({"string", text})) << args;
        }
    }
}

TEST_F(ShellBridge, DroppingAReplyRejectsTheCall) {
    // The invocation is taken by value and destroyed on return with its reply never called. That
    // destruction has to settle the page's promise, or the script would wait until `run_js` times
    // out.
    harness().on_invoke = [](shell::Invocation) {};
    WebKitWebView* view = harness().open("dropped");
    ASSERT_TRUE(view);
    auto result = run_js(view,
                         "try { await glimra.invoke('hud_text'); return 'resolved'; }"
                         " catch (e) { return e; }");
    ASSERT_TRUE(result) << result.error();
    EXPECT_EQ(*result, "the command ended without an answer");
}

// With the program's own dispatcher: refused calls never reach a command or the state.
TEST_F(ShellBridge, UnknownCommandsAndMissingKeysAreRejectedWithoutTouchingTheState) {
    auto platform = platform::x11::X11Platform::open();
    ASSERT_TRUE(platform) << platform.error();
    // Declared after `platform`, so it is destroyed first, while the platform whose services it
    // was given still exists.
    app::App app(shell(), (*platform)->services());
    harness().on_invoke = [&](shell::Invocation call) { app::dispatch(app, std::move(call)); };
    WebKitWebView* view = harness().open("dispatch");
    ASSERT_TRUE(view);
    // The rows are a name that differs only in case, a name with one letter too many, a known
    // command lacking one key, and JSON sent where raw bytes are expected.
    const std::pair<const char*, const char*> cases[] = {
        {"'Copy_image', new Uint8Array([1])", "unknown command `Copy_image`"},
        {"'copy_images', {}", "unknown command `copy_images`"},
        {"'start_scroll_capture', {x: 1, y: 2, width: 3}",
         "invalid arguments for command `start_scroll_capture`: missing key `height`"},
        {"'copy_image', {bytes: [1, 2]}", "expected raw PNG bytes"},
    };
    for (const auto& [args, error] : cases) {
        auto result = run_js(view, std::string("try { await glimra.invoke(") + args +
                                       "); return 'resolved'; } catch (e) { return e; }");
        ASSERT_TRUE(result) << result.error();
        EXPECT_EQ(*result, error) << args;
    }
    // `app` was created for this test, so any value found here would have been set by one of the
    // four rejected calls.
    EXPECT_FALSE(app.state.scroll_running.load());
    EXPECT_FALSE(app.state.stop_request.load());
    EXPECT_FALSE(app.state.frozen_capture.get().has_value());
    EXPECT_EQ(app.state.frozen_image_bytes.get(), nullptr);
    EXPECT_EQ(app.state.scroll_result.get(), nullptr);
    EXPECT_EQ(app.state.scroll_note.get(), "");
    EXPECT_EQ(app.state.hud_text.get(), "");
}

// Only the view's own page in its main frame calls: not a child frame a script made, and the
// view goes to no other page, not even another of the program's.
TEST_F(ShellBridge, ChildFramesFindNoBridgeAndAViewNavigatesToNoOtherPage) {
    int calls = 0;
    harness().on_invoke = [&](shell::Invocation call) {
        ++calls;
        call.reply(nullptr);
    };
    WebKitWebView* view = harness().open("frames");
    ASSERT_TRUE(view);
    // A frame without a source shares the parent's origin, so this script can reach into its
    // window. `behind` looks at the prototype, where a handler list merely shadowed on the object
    // itself would still be found. With `messageHandlers` undefined, reading `.glimra` from it
    // throws the `TypeError` expected below.
    auto result = run_js(view, R"(
        const frame = document.createElement("iframe");
        document.body.appendChild(frame);
        const child = frame.contentWindow;
        const out = { handlers: typeof child.webkit.messageHandlers, glimra: typeof child.glimra,
                      behind: typeof Object.getPrototypeOf(child.webkit).messageHandlers };
        try {
            await child.webkit.messageHandlers.glimra.postMessage(
                JSON.stringify({ cmd: "hud_text", args: {} }));
            out.message = "resolved";
        } catch (e) { out.message = e.name; }
        out.main = await glimra.invoke("hud_text");
        return out;)");
    ASSERT_TRUE(result) << result.error();
    EXPECT_EQ((*result)["handlers"], "undefined");
    EXPECT_EQ((*result)["behind"], "undefined");
    EXPECT_EQ((*result)["glimra"], "undefined");
    EXPECT_EQ((*result)["message"], "TypeError");
    EXPECT_EQ((*result)["main"], nullptr);
    EXPECT_EQ(calls, 1);  // the main frame's own

    // Told once the view has decided (the hook runs as the decision is asked for, the lock's
    // answer in the same emission).
    const std::string own = webkit_web_view_get_uri(view);
    // Static because the hook is a plain C callback made from a lambda without captures. It is
    // reset on the next line since a static keeps its value when the test is repeated in one
    // process.
    static bool decided = false;
    decided = false;
    const guint signal = g_signal_lookup("decide-policy", WEBKIT_TYPE_WEB_VIEW);
    // An emission hook watches the signal on every web view, not just this one. Returning TRUE
    // keeps it installed, so it must be removed by hand once the decision has been seen.
    const gulong hook = g_signal_add_emission_hook(
        signal, 0,
        +[](GSignalInvocationHint*, guint, const GValue*, gpointer) -> gboolean {
            decided = true;
            return TRUE;
        },
        nullptr, nullptr);
    webkit_web_view_load_uri(view, "app://localhost/preview.html");
    EXPECT_TRUE(spin_until([&] { return decided; }));
    g_signal_remove_emission_hook(signal, hook);
    auto still = run_js(view, "return location.href;");
    ASSERT_TRUE(still) << still.error();
    EXPECT_EQ(*still, own);
    EXPECT_FALSE(webkit_web_view_is_loading(view));
    EXPECT_EQ(webkit_web_view_get_uri(view), own);
    // The refused navigation must leave the page's bridge working, so one more call goes through
    // and brings the count to 2.
    auto after = run_js(view, "return await glimra.invoke('hud_text');");
    ASSERT_TRUE(after) << after.error();
    EXPECT_EQ(calls, 2);
}

// A view of ours that shows another origin may not call. The navigation lock keeps other
// origins out, so the test takes the lock off to get one in.
TEST_F(ShellBridge, PagesOfOtherOriginsAreRefused) {
    int calls = 0;
    harness().on_invoke = [&](shell::Invocation call) {
        ++calls;
        call.reply(nullptr);
    };
    WebKitWebView* view = harness().open("foreign");
    ASSERT_TRUE(view);
    const guint decide = g_signal_lookup("decide-policy", WEBKIT_TYPE_WEB_VIEW);
    // Matches handlers of this signal that were connected with null user data. At least one must
    // go, otherwise the lock would still be on and the foreign page could not load.
    ASSERT_GT(g_signal_handlers_disconnect_matched(
                  view, static_cast<GSignalMatchType>(G_SIGNAL_MATCH_ID | G_SIGNAL_MATCH_DATA),
                  decide, 0, nullptr, nullptr, nullptr),
              0u);
    // The base address gives this inline HTML the other origin without fetching anything from the
    // network.
    webkit_web_view_load_html(view, "<html><body>elsewhere</body></html>", "https://example.org/");
    // Both conditions are needed: right after the request the view may still report the old page,
    // already loaded.
    ASSERT_TRUE(spin_until([&] {
        return !webkit_web_view_is_loading(view) &&
               g_strcmp0(webkit_web_view_get_uri(view), "https://example.org/") == 0;
    })) << webkit_web_view_get_uri(view);
    auto result = run_js(view, R"(
        const out = { bridge: typeof window.glimra };
        try {
            await window.webkit.messageHandlers.glimra.postMessage(
                JSON.stringify({ cmd: "hud_text", args: {} }));
            out.message = "resolved";
        } catch (e) { out.message = e.message; }
        try {
            await fetch("glimra-ipc://localhost/copy_image", { method: "POST", body: new Uint8Array(4) });
            out.raw = "resolved";
        } catch (e) { out.raw = "failed"; }
        return out;)");
    ASSERT_TRUE(result) << result.error();
    EXPECT_EQ((*result)["bridge"], "undefined");
    // Unlike in the child frame, the message handler exists here, so the refusal is an answer from
    // the native side and not a missing object.
    EXPECT_EQ((*result)["message"], "refused: only the program's own pages may call commands");
    EXPECT_EQ((*result)["raw"], "failed");
    EXPECT_EQ(calls, 0);
}

}  // namespace
}  // namespace glimra::shell_test
