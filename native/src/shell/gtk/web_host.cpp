// SPDX-License-Identifier: MIT
#include "shell/gtk/web_host.hpp"

#include <unistd.h>

#include <cstdio>

#include "shell/gtk/frame_message.hpp"
#include "shell/gtk/frame_sender.hpp"
#include "shell/gtk/scheme_response.hpp"
#include "shell/gtk/view_policy.hpp"

namespace glimra::shell::gtk {

bool is_app_uri(std::string_view uri) {
    return uri.starts_with(app_root);
}

namespace {

// The web process gives memory back when it finds itself above a bar, checked on WebKit's own
// timer (every 30 s). The conservative bar, which trims the heap and drops what no page holds,
// lies just above an idle page's use (about 30 MB of its own); the strict one, which also drops
// the decoded pixels of images still on screen, lies far above what a shown overlay needs. No
// process is ever ended for its size. A hidden overlay's large blocks need no check: they go
// back to the system when freed (GLIBC_TUNABLES, engine_environment.cpp). Checked every second,
// a shown 4K overlay above the bar ran the release, and a parse of /proc/self/smaps, each
// second: about a quarter of the web process's CPU per 4K capture.
constexpr guint memory_limit_mb = 2048;
constexpr double conservative_bar = 0.02;  // about 40 MB
constexpr double strict_bar = 0.9;

GObjectPtr<WebKitWebContext> make_context() {
    g_autoptr(WebKitMemoryPressureSettings) pressure = webkit_memory_pressure_settings_new();
    webkit_memory_pressure_settings_set_memory_limit(pressure, memory_limit_mb);
    webkit_memory_pressure_settings_set_conservative_threshold(pressure, conservative_bar);
    webkit_memory_pressure_settings_set_strict_threshold(pressure, strict_bar);
    webkit_memory_pressure_settings_set_kill_threshold(pressure, 0);
    g_autoptr(WebKitWebsiteDataManager) data = webkit_website_data_manager_new_ephemeral();
    return adopt(
        WEBKIT_WEB_CONTEXT(g_object_new(WEBKIT_TYPE_WEB_CONTEXT, "website-data-manager", data,
                                        "memory-pressure-settings", pressure, nullptr)));
}

}  // namespace

WebHost::WebHost(std::shared_ptr<MainQueue> main, WebHostOptions options)
    : m_pages(std::move(options.pages)),
      m_console_to_stdout(options.console_to_stdout),
      m_extensions_dir(std::move(options.web_extensions_dir)),
      m_bridge(std::move(main), [this](WebKitWebView* view) { return is_trusted(view); }) {}

std::expected<std::unique_ptr<WebHost>, std::string> WebHost::create(
    std::shared_ptr<MainQueue> main, WebHostOptions options) {
    std::unique_ptr<WebHost> host(new WebHost(std::move(main), std::move(options)));
    if (auto ok = host->init(); !ok) return std::unexpected(ok.error());
    return host;
}

std::expected<void, std::string> WebHost::init() {
    auto script = embedded_file("bridge.js");
    if (!script) return std::unexpected("the bridge script is not embedded");
    // GResource data is NUL-terminated, so the bytes can be read as a C string.
    const auto* source = static_cast<const char*>(g_bytes_get_data(script->get(), nullptr));
    const std::string pattern = std::string(app_root) + "*";
    const char* const allow[] = {pattern.c_str(), nullptr};
    m_bridge_script =
        webkit_user_script_new(source, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                               WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, allow, nullptr);
    return {};
}

// Made with the first view, not at start: the context alone costs about 120 ms, which the
// tray icon and the key grabs need not wait for.
WebKitWebContext* WebHost::context() {
    if (m_context) return m_context.get();
    // Ephemeral: the program writes nothing of the web engine's own to disk. Mesa's shader
    // cache stays on: without it every start compiles the shaders again and the first capture
    // takes over a second longer to paint.
    m_context = make_context();
    if (!m_extensions_dir.empty()) {
        webkit_web_context_set_web_extensions_directory(m_context.get(), m_extensions_dir.c_str());
    }
    m_frames_cancel = adopt(g_cancellable_new());
    webkit_web_context_set_cache_model(m_context.get(), WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);
    m_settings = make_view_settings(m_console_to_stdout);
    register_scheme(app_scheme, &WebHost::on_app_request, this);
    register_scheme(bridge_scheme, &WebHost::on_bridge_request, this);
    for (auto& [scheme, entry] : m_schemes) {
        register_scheme(scheme.c_str(), &WebHost::on_handler_request, entry.get());
    }
    return m_context.get();
}

WebHost::~WebHost() {
    // Windows are gone by now; any view left is one a caller still holds.
    while (!m_views.empty()) {
        on_view_destroyed(GTK_WIDGET(m_views.begin()->first), this);
    }
    if (m_bridge_script) webkit_user_script_unref(m_bridge_script);
}

void WebHost::register_scheme(const char* scheme, WebKitURISchemeRequestCallback callback,
                              gpointer data) {
    webkit_web_context_register_uri_scheme(m_context.get(), scheme, callback, data, nullptr);
    WebKitSecurityManager* security = webkit_web_context_get_security_manager(m_context.get());
    // Secure and CORS-enabled: pages may fetch() them and read images drawn from them.
    webkit_security_manager_register_uri_scheme_as_secure(security, scheme);
    webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme);
}

void WebHost::set_invoke_handler(std::function<void(Invocation)> handler) {
    m_bridge.set_handler(std::move(handler));
}

void WebHost::drop_handlers() {
    m_bridge.set_handler(nullptr);
    g_cancellable_cancel(m_frames_cancel.get());
    for (auto& [scheme, entry] : m_schemes) {
        entry->handler = nullptr;
    }
}

std::expected<void, std::string> WebHost::set_scheme(const std::string& scheme,
                                                     SchemeHandler handler) {
    if (is_engine_scheme(scheme)) {
        return std::unexpected("the scheme " + scheme + " is the shell's own");
    }
    if (const auto it = m_schemes.find(scheme); it != m_schemes.end()) {
        it->second->handler = std::move(handler);  // WebKit keeps calling the same entry
        return {};
    }
    auto entry = std::make_unique<SchemeEntry>(SchemeEntry{this, std::move(handler)});
    // A context not made yet registers it when it is.
    if (m_context) register_scheme(scheme.c_str(), &WebHost::on_handler_request, entry.get());
    m_schemes.emplace(scheme, std::move(entry));
    return {};
}

void WebHost::on_app_request(WebKitURISchemeRequest* request, gpointer self) {
    const auto* host = static_cast<WebHost*>(self);
    const char* path = webkit_uri_scheme_request_get_path(request);
    auto page = host->m_pages.find(path ? path : "");
    if (!page) {
        finish_request(request, 404, {{"Content-Type", "text/plain"}}, nullptr);
        return;
    }
    finish_request(request, 200, {{"Content-Type", page->content_type}}, std::move(page->bytes));
}

void WebHost::on_bridge_request(WebKitURISchemeRequest* request, gpointer self) {
    static_cast<WebHost*>(self)->m_bridge.on_raw_request(request);
}

void WebHost::on_handler_request(WebKitURISchemeRequest* request, gpointer data) {
    const auto* entry = static_cast<SchemeEntry*>(data);
    if (!entry->handler) {  // the program has ended
        finish_request(request, 404, {{"Content-Type", "text/plain"}}, nullptr);
        return;
    }
    const char* path = webkit_uri_scheme_request_get_path(request);
    finish_request(request, entry->handler(path ? path : ""));
}

gboolean WebHost::on_script_message(WebKitUserContentManager* manager, JSCValue* value,
                                    WebKitScriptMessageReply* reply, gpointer self) {
    auto* host = static_cast<WebHost*>(self);
    const auto it = host->m_managers.find(manager);
    host->m_bridge.on_message(it == host->m_managers.end() ? nullptr : it->second, value, reply);
    return TRUE;
}

WebKitWebView* WebHost::create_view(std::string_view page, bool transparent, bool shared_process) {
    WebKitWebContext* web_context = context();  // the settings come with it
    // A content manager per view tells which view a script message came from.
    // The view holds its own reference; ours ends with this scope.
    g_autoptr(WebKitUserContentManager) manager = webkit_user_content_manager_new();
    webkit_user_content_manager_add_script(manager, m_bridge_script);
    const std::string signal =
        std::string("script-message-with-reply-received::") + bridge_message_handler;
    g_signal_connect(manager, signal.c_str(), G_CALLBACK(&WebHost::on_script_message), this);
    webkit_user_content_manager_register_script_message_handler_with_reply(
        manager, bridge_message_handler, nullptr);
    // Any live view of the group will do: the process lives while one of its pages does.
    WebKitWebView* related = nullptr;
    if (shared_process) {
        for (const auto& [other, state] : m_views) {
            if (state.shared_process) related = other;
        }
    }
    // A related view's context is the view's own; it is the same one here.
    auto* view = WEBKIT_WEB_VIEW(
        related
            ? g_object_new(WEBKIT_TYPE_WEB_VIEW, "related-view", related, "user-content-manager",
                           manager, "settings", m_settings.get(), nullptr)
            : g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", web_context, "user-content-manager",
                           manager, "settings", m_settings.get(), nullptr));
    const std::string uri = std::string(app_root) + std::string(page);
    ViewState state;
    state.page = uri;
    state.shared_process = shared_process;
    m_views.emplace(view, std::move(state));
    m_managers.emplace(manager, view);
    g_signal_connect(view, "destroy", G_CALLBACK(&WebHost::on_view_destroyed), this);
    g_signal_connect(view, "load-changed", G_CALLBACK(&WebHost::on_load_changed), this);
    g_signal_connect(view, "web-process-terminated", G_CALLBACK(&WebHost::on_process_ended), this);
    g_signal_connect(view, "user-message-received", G_CALLBACK(&WebHost::on_page_message), this);
    lock_navigation(view, uri);
    if (transparent) {
        const GdkRGBA clear{0, 0, 0, 0};
        webkit_web_view_set_background_color(view, &clear);
    }
    webkit_web_view_load_uri(view, uri.c_str());
    return view;
}

void WebHost::on_view_destroyed(GtkWidget* widget, gpointer self) {
    auto* host = static_cast<WebHost*>(self);
    auto* view = WEBKIT_WEB_VIEW(widget);
    if (!host->m_views.erase(view)) return;
    WebKitUserContentManager* manager = webkit_web_view_get_user_content_manager(view);
    g_signal_handlers_disconnect_by_data(manager, host);
    g_signal_handlers_disconnect_by_data(view, host);
    host->m_managers.erase(manager);
}

void WebHost::on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer self) {
    auto* host = static_cast<WebHost*>(self);
    const auto it = host->m_views.find(view);
    if (it == host->m_views.end()) return;
    if (event == WEBKIT_LOAD_STARTED) {
        it->second.loaded = false;
        return;
    }
    if (event != WEBKIT_LOAD_FINISHED) return;
    it->second.loaded = true;
    auto waiting = std::move(it->second.waiting);
    it->second.waiting.clear();
    for (const auto& script : waiting) {
        host->run_in_view(view, it->second, script);
    }
    auto told = std::move(it->second.on_load);
    it->second.on_load.clear();
    for (const auto& then : told) then();
}

// The page's process was killed (the out-of-memory killer's likeliest choice) or crashed: the
// view would stay blank for good. Loading the page again starts a new process; events sent
// meanwhile wait for the load as on start-up.
void WebHost::on_process_ended(WebKitWebView* view, WebKitWebProcessTerminationReason reason,
                               gpointer self) {
    auto* host = static_cast<WebHost*>(self);
    const auto it = host->m_views.find(view);
    if (it == host->m_views.end()) return;
    const char* why = reason == WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT ? "ran out of memory"
                      : reason == WEBKIT_WEB_PROCESS_CRASHED             ? "crashed"
                                                                         : "was ended";
    const char* uri = webkit_web_view_get_uri(view);
    std::fprintf(stderr, "web page process %s: loading %s again\n", why, uri ? uri : "the page");
    it->second.loaded = false;
    it->second.takes_frames = false;  // until the new process says so
    webkit_web_view_load_uri(view, it->second.page.c_str());
}

bool WebHost::is_trusted(WebKitWebView* view) const {
    const auto it = view ? m_views.find(view) : m_views.end();
    if (it == m_views.end()) return false;
    // Only the page the view was made with: another of the program's pages in it is not what
    // the program thinks it is talking to.
    const char* uri = webkit_web_view_get_uri(view);
    return uri && it->second.page == uri;
}

void WebHost::run_in_every_page(const std::string& script) {
    for (auto& [view, state] : m_views) {
        run_in_view(view, state, script);
    }
}

void WebHost::run_in_page(WebKitWebView* view, const std::string& script) {
    if (const auto it = m_views.find(view); it != m_views.end()) {
        run_in_view(view, it->second, script);
    }
}

void WebHost::when_loaded(WebKitWebView* view, std::function<void()> then) {
    const auto it = m_views.find(view);
    if (it == m_views.end()) return;
    if (it->second.loaded) {
        then();
        return;
    }
    it->second.on_load.push_back(std::move(then));
}

gboolean WebHost::on_page_message(WebKitWebView* view, WebKitUserMessage* message, gpointer self) {
    auto* host = static_cast<WebHost*>(self);
    const char* name = webkit_user_message_get_name(message);
    const auto it = host->m_views.find(view);
    if (it == host->m_views.end() || !name || std::string_view(name) != frame_message::hello) {
        return FALSE;
    }
    it->second.takes_frames = true;
    return TRUE;
}

bool WebHost::takes_frames(WebKitWebView* view) const {
    const auto it = m_views.find(view);
    return it != m_views.end() && it->second.loaded && it->second.takes_frames &&
           is_trusted(view) && !g_cancellable_is_cancelled(m_frames_cancel.get());
}

bool WebHost::emit_with_frame(WebKitWebView* view, std::string_view event,
                              std::string_view payload_json, int fd, std::uint32_t width,
                              std::uint32_t height, std::function<void(bool)> on_answer) {
    if (!takes_frames(view)) {
        ::close(fd);
        return false;
    }
    send_frame(view, event, payload_json, fd, width, height, m_frames_cancel.get(),
               std::move(on_answer));
    return true;
}

bool WebHost::emit_with_segment(WebKitWebView* view, std::string_view event,
                                std::string_view payload_json, int segment_id, std::uint32_t width,
                                std::uint32_t height, std::function<void(bool)> on_answer) {
    if (!takes_frames(view)) return false;
    send_frame_segment(view, event, payload_json, segment_id, width, height, m_frames_cancel.get(),
                       std::move(on_answer));
    return true;
}

void WebHost::run_in_view(WebKitWebView* view, ViewState& state, const std::string& script) {
    if (!state.loaded) {
        state.waiting.push_back(script);
    } else if (is_trusted(view)) {
        webkit_web_view_evaluate_javascript(view, script.c_str(), -1, nullptr, nullptr, nullptr,
                                            nullptr, nullptr);
    }
}

}  // namespace glimra::shell::gtk
