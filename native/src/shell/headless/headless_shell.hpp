// SPDX-License-Identifier: MIT
#pragma once
// A shell without a screen: windows are records, emits and requests are logged, the main
// thread is whoever pumps the queue. For tests of the whole app.
#include <atomic>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <set>
#include <thread>

#include "core/limits.hpp"
#include "shell/shell.hpp"

namespace glimra::shell::headless {

struct WindowRecord {
    WindowConfig config;
    std::int32_t x = 0, y = 0;
    std::uint32_t width = 0, height = 0;
    bool visible = false;
    bool on_top = false;
    bool focused = false;
    bool focusable = true;
    core::BgrxFrame backdrop;  // the picture over the page; no bytes when there is none
    Tint tint;
};

struct Emitted {
    std::string event;
    std::string payload;
    std::string window;  // the one window it was sent to; empty for every page
    std::uint32_t frame_width = 0, frame_height = 0;  // sent with a shared frame
};

class HeadlessShell final : public Shell {
public:
    ~HeadlessShell() override;

    // --- scripting, for tests ---
    bool other_instance_running = false;
    std::function<void()> second_start;                    // what a second start would trigger
    std::map<std::string, std::string> shortcut_failures;  // key -> error text
    std::map<std::string, std::string> window_failures;    // label -> creation error text
    std::function<std::expected<std::optional<std::string>, std::string>(const SaveDialogOptions&)>
        dialog_answer;
    std::vector<SaveDialogOptions> dialogs;  // every dialog shown
    std::optional<TrayHandlers> tray;
    std::optional<TrayConfig> tray_config;
    std::vector<Shortcut> shortcuts;  // registered now
    // post_main_after's tasks with their delays, in order; run_delayed runs those there are
    // now (a task may add more) and then pumps the main queue.
    std::vector<std::pair<std::chrono::milliseconds, std::function<void()>>> delayed;
    void run_delayed();
    std::optional<int> exit_code;
    // The configured windows wait for make_windows_now(), as the GTK shell's wait for its tray
    // icon; otherwise build() makes them after the set-up hook.
    bool windows_wait = false;
    // Pages take frames in shared memory (`emit_with_frame`); each waits for `hand_frames`.
    bool frames_shared = false;
    // The last body limit the program set; raw bodies over it are refused as the bridge does.
    std::size_t body_limit = core::max_raw_body_bytes;
    // The pages have the frames sent so far: their `on_taken` run, in order.
    void hand_frames();

    // Calls a command as a page would and pumps the main queue until it has answered.
    std::expected<Json, std::string> invoke(const std::string& command,
                                            core::Body body = Json::object());
    core::SchemeResponse fetch(const std::string& scheme, std::string_view path);
    // Runs queued main-thread tasks; returns how many ran.
    int pump();
    void press(const Shortcut& shortcut, ShortcutState state = ShortcutState::Pressed);
    void wait_background_idle();

    std::vector<Emitted> emitted();
    std::vector<std::string> requests();  // "position overlay -1920 0", "show overlay", ...
    std::optional<WindowRecord> window(std::string_view label);
    // What a window manager's close does to a window the program made.
    void user_closes(std::string_view label);
    // As if the window's web process had been killed: its page starts again.
    void page_lost(std::string_view label);

    // --- Shell ---
    std::expected<bool, std::string> claim_single_instance(
        std::function<void()> on_second) override;
    std::expected<void, std::string> set_scheme_handler(
        std::string scheme, std::function<core::SchemeResponse(std::string_view)> handler) override;
    void set_invoke_handler(std::function<void(Invocation)> handler) override;
    void set_body_limit(std::size_t bytes) override { body_limit = bytes; }
    void set_shortcut_handler(std::function<void(const Shortcut&, ShortcutState)> handler) override;
    void set_setup_hook(std::function<void()> hook) override;
    std::expected<void, std::string> build(const AppConfig& config) override;
    int run() override;
    void quit(int code) override;
    void shut_down() override;
    void post_main(std::function<void()> task) override;
    void spawn(std::function<void()> task) override;
    void spawn_blocking(std::function<void()> task) override;
    // Kept in `delayed` until a test runs them (`run_delayed`).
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
    std::expected<void, std::string> when_loaded(std::string_view label,
                                                 std::function<void()> then) override;
    void make_windows_now() override;
    void when_windows_made(std::function<void()> then) override;
    std::expected<void, std::string> register_shortcut(const Shortcut& shortcut) override;
    std::expected<void, std::string> unregister_shortcut(const Shortcut& shortcut) override;
    std::expected<void, std::string> create_tray(const TrayConfig& config,
                                                 TrayHandlers handlers) override;
    // Kept in tray_config's menu.
    void set_tray_item_checked(std::string_view id, bool checked) override;
    // Recorded in tooltips, and kept in tray_config.
    void set_tray_tooltip(const std::string& tooltip) override;
    std::vector<std::string> tooltips;
    void set_tray_item_label(std::string_view id, const std::string& label) override;
    std::expected<std::optional<std::string>, std::string> save_dialog(
        const SaveDialogOptions& options) override;

    std::function<void()> setup_hook;
    std::map<std::string, std::function<core::SchemeResponse(std::string_view)>> schemes;
    std::set<std::string> failing_schemes;  // set_scheme_handler refuses these

private:
    WindowRecord* find(std::string_view label);
    std::expected<void, std::string> record(std::string_view what, std::string_view label,
                                            const std::string& extra = "");

    std::function<void(Invocation)> m_invoke;
    std::function<void(const Shortcut&, ShortcutState)> m_shortcut;
    std::map<std::string, WindowRecord, std::less<>> m_windows;
    std::optional<std::vector<WindowConfig>> m_pending;  // set from build() until made
    std::vector<std::function<void()>> m_on_windows_made;
    std::vector<Emitted> m_emitted;
    std::vector<std::function<void()>> m_frames_due;
    std::vector<std::string> m_requests;
    std::thread::id m_main_thread = std::this_thread::get_id();
    std::atomic<bool> m_stopping{false};

    std::mutex m_mutex;  // guards the queue, the thread list and the counters below
    std::condition_variable m_changed;
    std::deque<std::function<void()>> m_queue;
    std::vector<std::thread> m_threads;
    int m_running_tasks = 0;
    bool m_closed = false;  // shut down: tasks are refused
};

}  // namespace glimra::shell::headless
