// SPDX-License-Identifier: MIT
#pragma once
// The GTK 3 shell behind make_gtk_shell(); its windows' pages come from the web engine, made
// with the first window.
#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <glib.h>

#include "shell/gtk/global_shortcuts.hpp"
#include "shell/gtk/main_queue.hpp"
#include "shell/gtk/portal_shortcuts.hpp"
#include "shell/gtk/save_dialog.hpp"
#include "shell/gtk/single_instance.hpp"
#include "shell/gtk/tray.hpp"
#include "shell/gtk/web_engine.hpp"
#include "shell/gtk/worker_pool.hpp"
#include "shell/shell.hpp"

namespace glimra::shell::gtk {

class GtkShell final : public Shell {
public:
    // GTK must be initialised; the calling thread becomes the main thread.
    static std::expected<std::unique_ptr<GtkShell>, std::string> create(WebHostOptions options,
                                                                        WebEngineMaker engine);
    ~GtkShell() override;

    void set_instance_request_handler(InstanceRequestHandler handler) override {
        m_instance_requests = std::move(handler);
    }
    std::expected<bool, std::string> claim_single_instance(
        std::function<void()> on_second_start) override;
    std::expected<void, std::string> set_scheme_handler(
        std::string scheme, std::function<core::SchemeResponse(std::string_view)> handler) override;
    void set_invoke_handler(std::function<void(Invocation)> handler) override;
    void set_body_limit(std::size_t bytes) override;
    void set_shortcut_handler(std::function<void(const Shortcut&, ShortcutState)> handler) override;
    void set_setup_hook(std::function<void()> hook) override;
    std::expected<void, std::string> build(const AppConfig& config) override;
    int run() override;
    void quit(int code) override;
    void shut_down() override;

    void post_main(std::function<void()> task) override;
    void spawn(std::function<void()> task) override;
    void spawn_blocking(std::function<void()> task) override;
    void post_main_after(std::chrono::milliseconds delay, std::function<void()> task) override;
    [[nodiscard]] bool stopping() const override;
    [[nodiscard]] bool on_main_thread() const override;

    bool has_window(std::string_view label) override;
    bool is_visible(std::string_view label) override;
    std::expected<void, std::string> create_window(const WindowConfig& config) override;
    std::expected<void, std::string> close_window(std::string_view label) override;
    std::expected<void, std::string> set_position(std::string_view label, std::int32_t x,
                                                  std::int32_t y) override;
    std::expected<void, std::string> set_size(std::string_view label, std::uint32_t width,
                                              std::uint32_t height) override;
    std::expected<void, std::string> show(std::string_view label) override;
    std::expected<void, std::string> hide(std::string_view label) override;
    std::expected<void, std::string> set_title(std::string_view label,
                                               const std::string& title) override;
    std::expected<void, std::string> set_always_on_top(std::string_view label,
                                                       bool on_top) override;
    std::expected<void, std::string> focus(std::string_view label) override;
    std::expected<void, std::string> set_focusable(std::string_view label, bool focusable) override;
    std::expected<void, std::string> set_backdrop(std::string_view label,
                                                  const core::BgrxFrame& frame, Tint tint) override;
    std::expected<void, std::string> drop_backdrop(std::string_view label) override;
    std::expected<void, std::string> emit(std::string_view event,
                                          std::string_view payload_json) override;
    std::expected<void, std::string> emit_to(std::string_view label, std::string_view event,
                                             std::string_view payload_json) override;
    bool takes_frames(std::string_view label) override;
    void emit_with_frame(std::string_view label, std::string_view event,
                         std::string_view payload_json, const core::BgrxFrame& frame,
                         std::function<void()> on_taken) override;
    void emit_with_memfd(const std::string& label, const std::string& event,
                         const std::string& payload, const core::BgrxFrame& frame, unsigned hold,
                         std::function<void()> on_taken);
    // What comes of a frame's hand-over: the page's view paints again, and a page that did not
    // get the pixels gets the event alone.
    std::function<void(bool)> frame_answer(const std::string& label, const std::string& event,
                                           const std::string& payload, unsigned hold,
                                           std::function<void()> on_taken);
    std::expected<void, std::string> when_loaded(std::string_view label,
                                                 std::function<void()> then) override;
    void make_windows_now() override;
    void when_windows_made(std::function<void()> then) override;

    std::expected<void, std::string> register_shortcut(const Shortcut& shortcut) override;
    std::expected<void, std::string> unregister_shortcut(const Shortcut& shortcut) override;
    std::expected<void, std::string> create_tray(const TrayConfig& config,
                                                 TrayHandlers handlers) override;
    void set_tray_item_checked(std::string_view id, bool checked) override;
    void set_tray_tooltip(const std::string& tooltip) override;
    void set_tray_item_label(std::string_view id, const std::string& label) override;
    [[nodiscard]] bool compositor_owns_shortcuts() const override;
    std::expected<std::optional<std::string>, std::string> save_dialog(
        const SaveDialogOptions& options) override;

    // Null when no window has the label.
    PageWindow* find(std::string_view label);
    // What a user's close does: the window goes, and the label is free again.
    void destroy_window(std::string_view label);
    [[nodiscard]] bool frames_by_segment() const { return m_frames_by_segment; }

private:
    GtkShell(std::shared_ptr<MainQueue> main, WebHostOptions options, WebEngineMaker engine);
    std::expected<PageWindow*, std::string> window(std::string_view label);
    std::expected<WebEngine*, std::string> engine();
    template <typename Action>
    std::expected<void, std::string> with_window(std::string_view label, Action action);
    GlobalShortcuts& shortcuts();
    void stop_waiting_for_tray();

    std::thread::id m_main_thread;
    std::shared_ptr<MainQueue> m_main;
    WorkerPool m_pool{4};
    // Until the engine is made: what it is made with, and the handlers it is then given.
    WebEngineMaker m_make_engine;
    std::optional<WebHostOptions> m_engine_options;
    std::string m_engine_error;  // why it could not be made
    std::function<void(Invocation)> m_invoke_handler;
    std::optional<std::size_t> m_body_limit;  // for the engine once it is made
    std::map<std::string, SchemeHandler> m_schemes;
    std::unique_ptr<WebEngine> m_web;
    std::map<std::string, std::unique_ptr<PageWindow>, std::less<>> m_windows;
    std::set<std::string, std::less<>> m_configured;  // made by build(): hidden on close
    std::vector<WindowConfig> m_pending;              // configured windows still to be made
    bool m_windows_made = false;
    std::vector<std::function<void()>> m_on_windows_made;
    guint m_tray_wait = 0;  // a timer source while the tray is not up yet
    // Tasks of post_main_after by key, with their timer sources, removed unrun on shut-down.
    struct Delayed {
        guint source = 0;
        std::function<void()> task;
    };
    std::map<std::uint64_t, Delayed> m_delayed;
    std::uint64_t m_delayed_keys = 0;
    std::unique_ptr<SingleInstance> m_instance;
    InstanceRequestHandler m_instance_requests;
    std::function<void(const Shortcut&, ShortcutState)> m_shortcut_handler;
    std::unique_ptr<GlobalShortcuts> m_shortcuts;
    std::unique_ptr<PortalShortcuts> m_portal_shortcuts;  // Wayland, where a portal binds keys
    std::unique_ptr<Tray> m_tray;
    std::function<void()> m_setup;
    bool m_built = false;
    bool m_shut_down = false;
    GMainLoop* m_loop = nullptr;
    std::atomic<int> m_exit_code{0};
    std::atomic<bool> m_stopping{false};
    bool m_compositor_keys = false;  // Wayland: no program may grab keys for itself
    SaveChooser m_save_chooser;
    // Frames go to pages in their grab's own segment until a page refuses one (a web process
    // that cannot see the program's segments); in a memfd from then on.
    bool m_frames_by_segment = true;
};

}  // namespace glimra::shell::gtk
