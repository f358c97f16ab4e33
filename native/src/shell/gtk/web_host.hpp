// SPDX-License-Identifier: MIT
#pragma once
// The one web context behind every window: the program's own origin app://localhost/, the
// program's schemes, the bridge, and the registry of the views it made.
#include <expected>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <webkit2/webkit2.h>

#include "shell/gtk/app_pages.hpp"
#include "shell/gtk/bridge.hpp"
#include "shell/gtk/gobject_ptr.hpp"
#include "shell/gtk/main_queue.hpp"
#include "shell/gtk/web_engine.hpp"
#include "shell/shell.hpp"

namespace glimra::shell::gtk {

inline constexpr std::string_view app_root = "app://localhost/";

// True for URIs on the program's own origin.
bool is_app_uri(std::string_view uri);

class WebHost {
public:
    static std::expected<std::unique_ptr<WebHost>, std::string> create(
        std::shared_ptr<MainQueue> main, WebHostOptions options);
    ~WebHost();
    WebHost(const WebHost&) = delete;
    WebHost& operator=(const WebHost&) = delete;

    void set_invoke_handler(std::function<void(Invocation)> handler);
    void set_body_limit(std::size_t bytes) { m_bridge.set_body_limit(bytes); }
    // Setting a scheme again replaces its handler.
    std::expected<void, std::string> set_scheme(const std::string& scheme, SchemeHandler handler);
    // The program's handlers go; calls and requests are refused from then on.
    void drop_handlers();

    // A new view (floating reference, for a container to sink) loading app://localhost/<page>.
    // Views made with `shared_process` all run in one web process (each other's related
    // views): a web process costs about 35 MB, a page in one already running a few.
    WebKitWebView* create_view(std::string_view page, bool transparent, bool shared_process);

    // One of our views, currently showing the program's own origin.
    [[nodiscard]] bool is_trusted(WebKitWebView* view) const;

    // Runs `script` in every trusted view; results and failures are not waited for. A page
    // still loading gets it once loaded, so that events sent right after start-up (a capture
    // at once) reach listeners that the page sets up while it loads.
    void run_in_every_page(const std::string& script);
    // The same for one of our views.
    void run_in_page(WebKitWebView* view, const std::string& script);
    // Calls `then` once the view's page has loaded, at once if it has.
    void when_loaded(WebKitWebView* view, std::function<void()> then);
    // The view's page is loaded in a web process that has the extension.
    [[nodiscard]] bool takes_frames(WebKitWebView* view) const;
    // Sends the event to such a page with the frame in `fd` (a sealed memfd, which this
    // takes); `on_answer` as `send_frame` says, never once the handlers have been dropped.
    // False, the descriptor closed, when the page cannot take it.
    bool emit_with_frame(WebKitWebView* view, std::string_view event, std::string_view payload_json,
                         int fd, std::uint32_t width, std::uint32_t height,
                         std::function<void(bool taken)> on_answer);
    // The same with the rows at the start of a System V segment (`send_frame_segment`).
    bool emit_with_segment(WebKitWebView* view, std::string_view event,
                           std::string_view payload_json, int segment_id, std::uint32_t width,
                           std::uint32_t height, std::function<void(bool taken)> on_answer);

private:
    struct SchemeEntry {
        WebHost* host;
        SchemeHandler handler;
    };

    WebHost(std::shared_ptr<MainQueue> main, WebHostOptions options);
    std::expected<void, std::string> init();
    WebKitWebContext* context();
    void register_scheme(const char* scheme, WebKitURISchemeRequestCallback callback,
                         gpointer data);

    static void on_app_request(WebKitURISchemeRequest* request, gpointer self);
    static void on_bridge_request(WebKitURISchemeRequest* request, gpointer self);
    static void on_handler_request(WebKitURISchemeRequest* request, gpointer entry);
    static gboolean on_script_message(WebKitUserContentManager* manager, JSCValue* value,
                                      WebKitScriptMessageReply* reply, gpointer self);
    static void on_view_destroyed(GtkWidget* view, gpointer self);
    static void on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer self);
    static gboolean on_page_message(WebKitWebView* view, WebKitUserMessage* message, gpointer self);
    static void on_process_ended(WebKitWebView* view, WebKitWebProcessTerminationReason reason,
                                 gpointer self);

    struct ViewState {
        bool loaded = false;
        std::vector<std::string> waiting;  // scripts for the page once it has loaded
        std::vector<std::function<void()>> on_load;
        bool takes_frames = false;  // its web process has said so
        std::string page;           // the address the view was made with, the only one it shows
        bool shared_process = false;
    };

    void run_in_view(WebKitWebView* view, ViewState& state, const std::string& script);

    AppPages m_pages;
    bool m_console_to_stdout;
    std::string m_extensions_dir;
    Bridge m_bridge;
    GObjectPtr<WebKitWebContext> m_context;
    GObjectPtr<WebKitSettings> m_settings;
    WebKitUserScript* m_bridge_script = nullptr;
    GObjectPtr<GCancellable> m_frames_cancel;  // frame answers still due once handlers go
    std::map<std::string, std::unique_ptr<SchemeEntry>> m_schemes;
    std::map<WebKitWebView*, ViewState> m_views;
    std::map<WebKitUserContentManager*, WebKitWebView*> m_managers;
};

}  // namespace glimra::shell::gtk
