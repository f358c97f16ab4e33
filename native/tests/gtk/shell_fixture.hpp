// SPDX-License-Identifier: MIT
#pragma once
// A real GTK shell with test pages of its own, and the waits the shell tests share: the main
// loop runs until a condition holds, scripts run in a page and hand back JSON.
#include <gtest/gtest.h>

#include <chrono>
#include <expected>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include <webkit2/webkit2.h>

#include "core/commands.hpp"
#include "shell/gtk/gtk_shell_testing.hpp"
#include "shell/shell.hpp"

namespace glimra::shell_test {

using namespace std::chrono_literals;
using core::Json;

// Runs the default main context until `done` holds or `limit` passes; returns done().
bool spin_until(const std::function<bool()>& done, std::chrono::milliseconds limit = 10s);

// Runs `body` as an async function in the page's own world and returns the awaited value as
// JSON, or the text of what it threw.
std::expected<Json, std::string> run_js(WebKitWebView* view, const std::string& body,
                                        std::chrono::milliseconds limit = 10s);

// Waits until the page has loaded and its bridge is in place.
bool wait_ready(WebKitWebView* view);

// A path in the repository, from this file's place in it.
std::string repo_path(std::string_view relative);

inline constexpr const char* blank_page = "<!doctype html><html><body></body></html>";
// Listens while it loads, as the overlay page does.
inline constexpr const char* listening_page =
    "<!doctype html><html><body><script>window.got = [];"
    " glimra.listen('capture-ready', (e) => got.push(e));</script></body></html>";
// The same as modules, which the engine may run only after it has reported the load finished.
inline constexpr const char* module_page =
    "<!doctype html><html><body><script type=\"module\" src=\"listening.js\"></script>"
    "</body></html>";
inline constexpr const char* listening_module =
    "import { listen } from './chain1.js';"
    " window.got = []; listen('capture-ready', (e) => got.push(e));";
inline constexpr const char* chain_module_1 = "export { listen } from './chain2.js';";
inline constexpr const char* chain_module_2 =
    "export const listen = (name, handler) => glimra.listen(name, handler);";

// One GTK shell per test suite: every page invocation goes to `on_invoke`.
class ShellHarness {
public:
    ShellHarness();
    ~ShellHarness();

    shell::Shell& shell() { return *m_shell; }
    // A hidden window labelled `label` showing test page `page`, loaded and ready.
    WebKitWebView* open(const std::string& label, const std::string& page = "blank.html",
                        bool visible = false);
    void close_all();

    std::function<void(shell::Invocation)> on_invoke;

private:
    std::unique_ptr<shell::Shell> m_shell;
    std::vector<std::string> m_labels;
};

// Test suites that share one harness.
class ShellTest : public ::testing::Test {
protected:
    static void SetUpTestSuite();
    static void TearDownTestSuite();
    void TearDown() override;

    static ShellHarness& harness() { return *s_harness; }
    static shell::Shell& shell() { return s_harness->shell(); }

private:
    static inline ShellHarness* s_harness = nullptr;
};

}  // namespace glimra::shell_test
