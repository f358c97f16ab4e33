// SPDX-License-Identifier: MIT
#pragma once
// What the WebKitGTK page benchmarks share: the main loop run until a condition holds, and a
// script in a page whose awaited value comes back as JSON.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <webkit2/webkit2.h>

#include "core/commands.hpp"

namespace bench {

using glimra::core::Json;

inline bool spin_until(const std::function<bool()>& done, std::chrono::seconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        g_main_context_iteration(nullptr, TRUE);
    }
    return true;
}

struct JsCall {
    std::optional<Json> result;
    bool done = false;
};

inline void on_js_done(GObject* view, GAsyncResult* result, gpointer data) {
    auto* call = static_cast<JsCall*>(data);
    GError* error = nullptr;
    JSCValue* value = webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(view),
                                                                            result, &error);
    if (value) {
        char* text = jsc_value_to_string(value);
        call->result = Json::parse(text, nullptr, false);
        g_free(text);
        g_object_unref(value);
    } else {
        std::fprintf(stderr, "script failed: %s\n", error ? error->message : "?");
        if (error) g_error_free(error);
    }
    call->done = true;
}

// The awaited value of `body` (an async function body) as JSON.
inline std::optional<Json> run_js(WebKitWebView* view, const std::string& body) {
    const std::string wrapped = "return JSON.stringify(await (async () => {" + body + "})());";
    auto* call = new JsCall();
    webkit_web_view_call_async_javascript_function(view, wrapped.c_str(), -1, nullptr, nullptr,
                                                   "bench:script", nullptr, &on_js_done, call);
    if (!spin_until([&] { return call->done; }, std::chrono::seconds(120))) return std::nullopt;
    auto result = std::move(call->result);
    delete call;
    return result;
}

inline double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0.0 : values[values.size() / 2];
}

}  // namespace bench
