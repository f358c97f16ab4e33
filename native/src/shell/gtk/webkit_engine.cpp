// SPDX-License-Identifier: MIT
// The WebKitGTK engine behind the shell's windows, and the entry point of the library that
// the program loads it from.
#include "shell/gtk/pointer_pixels.hpp"
#include "shell/gtk/web_engine.hpp"
#include "shell/gtk/web_host.hpp"
#include "shell/gtk/web_window.hpp"

namespace glimra::shell::gtk {

namespace {

// Adapts WebHost and WebWindow to the PageWindow and WebEngine interfaces, mostly by forwarding. A
// WebKitEngine owns one WebHost, and the windows it creates share that host by reference, so the
// engine has to outlive them. Geometry, focus, backdrop and paint calls go to a window's own
// WebWindow, while scripts, load callbacks and frames go to the shared host together with the
// window's view. The exported function at the end builds the engine and hands it out as a raw
// pointer.
class WebKitPageWindow final : public PageWindow {
public:
    // The WebWindow is built in the initializer list, so its view already exists when the body
    // passes it on.
    WebKitPageWindow(WebHost& host, const WindowConfig& config, std::function<void()> on_closed)
        : m_host(host), m_window(host, config, std::move(on_closed)) {
        if (config.pointer_pixels) tell_pointer_pixels(host, m_window.view());
    }

    void move(std::int32_t x, std::int32_t y) override { m_window.move(x, y); }
    void resize(std::uint32_t width, std::uint32_t height) override {
        m_window.resize(width, height);
    }
    void show() override { m_window.show(); }
    void hide() override { m_window.hide(); }
    void set_keep_above(bool above) override { m_window.set_keep_above(above); }
    void focus() override { m_window.focus(); }
    void set_focusable(bool focusable) override { m_window.set_focusable(focusable); }
    std::expected<void, std::string> set_backdrop(const core::BgrxFrame& frame,
                                                  Tint tint) override {
        return m_window.set_backdrop(frame, tint);
    }
    void drop_backdrop() override { m_window.drop_backdrop(); }
    [[nodiscard]] bool visible() const override { return m_window.visible(); }
    void set_key_filter(std::function<bool(const GdkEventKey&)> filter) override {
        m_window.set_key_filter(std::move(filter));
    }
    // The host serves several windows, so the view passed along tells it which page is meant; the
    // same holds for the script and frame calls below.
    void when_loaded(std::function<void()> then) override {
        m_host.when_loaded(m_window.view(), std::move(then));
    }
    void run_in_page(const std::string& script) override {
        m_host.run_in_page(m_window.view(), script);
    }
    [[nodiscard]] bool takes_frames() const override {
        return m_host.takes_frames(m_window.view());
    }
    // The host's result is returned unchanged, and `fd` passes through as it is: this layer
    // neither duplicates nor closes it.
    bool emit_with_frame(const std::string& event, const std::string& payload_json, int fd,
                         std::uint32_t width, std::uint32_t height,
                         std::function<void(bool)> on_answer) override {
        return m_host.emit_with_frame(m_window.view(), event, payload_json, fd, width, height,
                                      std::move(on_answer));
    }
    bool emit_with_segment(const std::string& event, const std::string& payload_json,
                           int segment_id, std::uint32_t width, std::uint32_t height,
                           std::function<void(bool)> on_answer) override {
        return m_host.emit_with_segment(m_window.view(), event, payload_json, segment_id, width,
                                        height, std::move(on_answer));
    }
    // The number returned identifies this hold and is what resume_paint expects back.
    unsigned hold_paint() override { return m_window.hold_paint(); }
    void resume_paint(unsigned hold) override { m_window.resume_paint(hold); }
    [[nodiscard]] GtkWindow* window() const override { return m_window.window(); }
    // The view is upcast to the widget type the interface speaks of; the pointer is lent, not
    // handed over.
    [[nodiscard]] GtkWidget* view() const override { return GTK_WIDGET(m_window.view()); }

private:
    // Not owned: it refers to the host inside the WebKitEngine that made this window.
    WebHost& m_host;
    WebWindow m_window;
};

class WebKitEngine final : public WebEngine {
public:
    explicit WebKitEngine(std::unique_ptr<WebHost> host) : m_host(std::move(host)) {}

    void set_invoke_handler(std::function<void(Invocation)> handler) override {
        m_host->set_invoke_handler(std::move(handler));
    }
    void set_body_limit(std::size_t bytes) override { m_host->set_body_limit(bytes); }
    std::expected<void, std::string> set_scheme(const std::string& scheme,
                                                SchemeHandler handler) override {
        return m_host->set_scheme(scheme, std::move(handler));
    }
    void drop_handlers() override { m_host->drop_handlers(); }
    // The caller owns the window. The engine keeps no list of its windows, so it cannot close them
    // before its host goes.
    std::unique_ptr<PageWindow> create_window(const WindowConfig& config,
                                              std::function<void()> on_closed) override {
        return std::make_unique<WebKitPageWindow>(*m_host, config, std::move(on_closed));
    }
    void run_in_every_page(const std::string& script) override {
        m_host->run_in_every_page(script);
    }

private:
    std::unique_ptr<WebHost> m_host;
};

}  // namespace

std::expected<std::unique_ptr<WebEngine>, std::string> make_web_engine(
    std::shared_ptr<MainQueue> main, WebHostOptions options) {
    auto host = WebHost::create(std::move(main), std::move(options));
    // A host that could not be created ends here with its own error text, before an engine exists.
    if (!host) return std::unexpected(host.error());
    return std::make_unique<WebKitEngine>(std::move(*host));
}

}  // namespace glimra::shell::gtk

// C linkage gives the symbol an unmangled name that can be looked up at run time, and default
// visibility keeps it exported even when the library hides its symbols. The parameters are still
// C++ types, so both sides need the same C++ ABI.
extern "C" __attribute__((visibility("default"))) glimra::shell::gtk::WebEngine*
glimra_make_web_engine(std::shared_ptr<glimra::shell::gtk::MainQueue>* main,
                       glimra::shell::gtk::WebHostOptions* options, std::string* error) {
    // Both arguments are moved from, so the caller's `main` and `options` are used up even when
    // creation fails.
    auto engine = glimra::shell::gtk::make_web_engine(std::move(*main), std::move(*options));
    // `error` is written only on this path, which is also the one that returns null.
    if (!engine) {
        *error = engine.error();
        return nullptr;
    }
    // Ownership leaves the unique_ptr here; the caller has to destroy the engine.
    return engine->release();
}
