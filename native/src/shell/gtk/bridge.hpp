// SPDX-License-Identifier: MIT
#pragma once
// The native end of the page bridge. JSON calls arrive as script messages with a reply; raw
// byte bodies arrive as POST requests on the bridge's own scheme, because typed arrays do not
// survive postMessage at any useful speed.
#include <functional>
#include <memory>
#include <string_view>

#include <webkit2/webkit2.h>

#include "core/limits.hpp"
#include "shell/gtk/gobject_ptr.hpp"
#include "shell/gtk/main_queue.hpp"
#include "shell/gtk/web_engine.hpp"
#include "shell/shell.hpp"

namespace glimra::shell::gtk {

inline constexpr const char* bridge_message_handler = "glimra";
inline constexpr const char* app_origin = "app://localhost";
inline constexpr const char* refused_sender_error =
    "refused: only the program's own pages may call commands";

class Bridge {
public:
    // `trusted` says whether a view may call: one of ours, showing the program's own origin.
    Bridge(std::shared_ptr<MainQueue> main, std::function<bool(WebKitWebView*)> trusted);
    ~Bridge();
    Bridge(const Bridge&) = delete;
    Bridge& operator=(const Bridge&) = delete;

    void set_handler(std::function<void(Invocation)> handler);
    // Raw bodies over `bytes` are refused: from the declared length when it says so, else as
    // the bytes arrive. The engine has the whole body in memory by then regardless.
    void set_body_limit(std::size_t bytes) { m_body_limit = bytes; }

    // A script message from `view`; keeps `reply` until the command answers.
    void on_message(WebKitWebView* view, JSCValue* value, WebKitScriptMessageReply* reply);
    // A request on bridge_scheme: POST /<command> with the raw body.
    void on_raw_request(WebKitURISchemeRequest* request);

private:
    struct BodyRead;
    static void on_body_chunk(GObject* stream, GAsyncResult* result, gpointer data);
    void read_more(BodyRead* read);
    void dispatch(std::string command, core::Body body, std::unique_ptr<class PendingCall> call);

    std::shared_ptr<MainQueue> m_main;
    std::function<bool(WebKitWebView*)> m_trusted;
    std::function<void(Invocation)> m_handler;
    GObjectPtr<GCancellable> m_cancel;
    std::size_t m_body_limit = core::max_raw_body_bytes;
};

}  // namespace glimra::shell::gtk
