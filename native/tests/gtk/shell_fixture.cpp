// SPDX-License-Identifier: MIT
#include "shell_fixture.hpp"

#include <optional>

#include <gtk/gtk.h>

// Memory the libraries keep to the end: fontconfig's caches, and blocks WebKit allocates
// with its own allocator (it lives in JavaScriptCore) that stay behind for every web view,
// the same with a plain WebKitGTK 2.50 view. GObjects of ours never come from that allocator.
// GTK 3.24's file-system model drops the row of a file that vanishes from a folder the save
// dialog lists without freeing the texts its columns cached when the row was drawn (its
// remove_file never unsets them); they are made only while GTK draws a cell of a list, and no
// list of ours draws cells.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n"
           "leak:libjavascriptcoregtk-4.1.so\n"
           "leak:gtk_cell_area_apply_attributes\n";
}

namespace glimra::shell_test {

bool spin_until(const std::function<bool()>& done, std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    // A timeout source keeps the blocking iteration from sleeping past the deadline.
    const guint tick = g_timeout_add(
        20, [](gpointer) -> gboolean { return G_SOURCE_CONTINUE; }, nullptr);
    bool ok = done();
    while (!ok && std::chrono::steady_clock::now() < deadline) {
        g_main_context_iteration(nullptr, TRUE);
        ok = done();
    }
    g_source_remove(tick);
    return ok;
}

namespace {

struct JsCall {
    std::optional<std::expected<Json, std::string>> result;
};

void on_js_done(GObject* view, GAsyncResult* result, gpointer data) {
    auto* call = static_cast<JsCall*>(data);
    GError* error = nullptr;
    JSCValue* value = webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(view),
                                                                            result, &error);
    if (!value) {
        call->result = std::unexpected(std::string(error ? error->message : "no result"));
        if (error) g_error_free(error);
        return;
    }
    char* text = jsc_value_to_string(value);
    Json parsed = Json::parse(text ? text : "null", nullptr, false);
    call->result = parsed.is_discarded() ? std::expected<Json, std::string>(std::unexpected(
                                               std::string("not JSON: ") + (text ? text : "")))
                                         : std::expected<Json, std::string>(std::move(parsed));
    g_free(text);
    g_object_unref(value);
}

}  // namespace

std::expected<Json, std::string> run_js(WebKitWebView* view, const std::string& body,
                                        std::chrono::milliseconds limit) {
    const std::string wrapped =
        "const value = await (async () => {\n" + body +
        "\n})();\nreturn JSON.stringify(value === undefined ? null : value);";
    // The call outlives a timed-out wait: it is answered later into a leaked record, which is
    // fine for a failing test and keeps the callback from touching a dead stack frame.
    auto* call = new JsCall();
    webkit_web_view_call_async_javascript_function(view, wrapped.c_str(), -1, nullptr, nullptr,
                                                   "test:script", nullptr, &on_js_done, call);
    if (!spin_until([&] { return call->result.has_value(); }, limit)) {
        return std::unexpected(std::string("the script did not finish in time"));
    }
    auto result = std::move(*call->result);
    delete call;
    return result;
}

bool wait_ready(WebKitWebView* view) {
    if (!spin_until([&] { return !webkit_web_view_is_loading(view); })) return false;
    const auto type = run_js(view, "return typeof window.glimra;");
    return type && *type == "object";
}

std::string repo_path(std::string_view relative) {
    std::string here = __FILE__;  // <repo>/native/tests/gtk/shell_fixture.cpp
    for (int i = 0; i < 4; ++i) here = here.substr(0, here.rfind('/'));
    return here + "/" + std::string(relative);
}

ShellHarness::ShellHarness() {
    shell::gtk::testing::Options options;
    options.pages = {{"blank.html", blank_page},         {"second.html", blank_page},
                     {"listening.html", listening_page}, {"module.html", module_page},
                     {"listening.js", listening_module}, {"chain1.js", chain_module_1},
                     {"chain2.js", chain_module_2}};
    options.web_extensions_dir = GLIMRA_WEB_EXTENSIONS_DIR;
    auto made = shell::gtk::testing::make_shell(0, nullptr, std::move(options));
    if (!made) {
        ADD_FAILURE() << made.error();
        return;
    }
    m_shell = std::move(*made);
    m_shell->set_invoke_handler([this](shell::Invocation call) {
        if (on_invoke) {
            on_invoke(std::move(call));
        } else {
            call.reply(std::unexpected(std::string("no test handler")));
        }
    });
    if (auto built = m_shell->build(shell::AppConfig{}); !built) ADD_FAILURE() << built.error();
}

ShellHarness::~ShellHarness() {
    close_all();
    m_shell.reset();
}

WebKitWebView* ShellHarness::open(const std::string& label, const std::string& page, bool visible) {
    shell::WindowConfig config;
    config.label = label;
    config.page = page;
    config.title = "test " + label;
    config.visible = visible;
    if (auto made = m_shell->create_window(config); !made) {
        ADD_FAILURE() << made.error();
        return nullptr;
    }
    m_labels.push_back(label);
    WebKitWebView* view = shell::gtk::testing::view_of(*m_shell, label);
    EXPECT_TRUE(view && wait_ready(view)) << "page " << page << " did not get ready";
    return view;
}

void ShellHarness::close_all() {
    for (const char* label : {"overlay", "hud", "preview"}) m_labels.emplace_back(label);
    for (const auto& label : m_labels) shell::gtk::testing::destroy_window(*m_shell, label);
    m_labels.clear();
}

void ShellTest::SetUpTestSuite() {
    s_harness = new ShellHarness();
}

void ShellTest::TearDownTestSuite() {
    delete s_harness;
    s_harness = nullptr;
}

void ShellTest::TearDown() {
    harness().close_all();
    harness().on_invoke = nullptr;
}

}  // namespace glimra::shell_test
