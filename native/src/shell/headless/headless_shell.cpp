// SPDX-License-Identifier: MIT
#include "shell/headless/headless_shell.hpp"

#include "core/bridge_message.hpp"

#include <utility>

namespace glimra::shell::headless {

// Plays a desktop shell in memory: windows are entries in a map, requests and emitted events are
// appended to logs, and the main loop is a queue that pump() drains on the calling thread.
// Background tasks get real threads and come back to the main thread through post_main(). m_mutex
// covers the queue, thread list, task count and closed flag; window records and logs have no lock,
// so they belong to the main thread. Handlers are set first, then build(), then run() or direct
// pumping, and finally shut_down(), which returns at once when repeated.
HeadlessShell::~HeadlessShell() {
    shut_down();
}

void HeadlessShell::shut_down() {
    {
        std::lock_guard lock(m_mutex);
        if (m_closed) return;
        m_closed = true;
    }
    // Set before the wait below, so that a long task polling stopping() can return early and let
    // the loop end.
    m_stopping.store(true);
    // Running tasks may wait for the main thread: serve it until they are done.
    for (;;) {
        pump();
        std::unique_lock lock(m_mutex);
        if (m_running_tasks == 0) break;
        // Wakes for either reason: the last task has ended, or a running task has posted a step it
        // may be blocked on. Waiting for the count alone would deadlock with a task inside
        // run_on_main_and_wait().
        m_changed.wait(lock, [this] { return m_running_tasks == 0 || !m_queue.empty(); });
    }
    // Swapped out under the lock but destroyed after it: a dropped closure's destructor may call
    // post_main(), which takes m_mutex again. With the shell closed and no task running, that post
    // is refused, so the queue stays empty.
    std::deque<std::function<void()>> dropped;
    std::vector<std::thread> threads;
    {
        std::lock_guard lock(m_mutex);
        dropped.swap(m_queue);
        threads.swap(m_threads);
    }
    dropped.clear();
    for (auto& t : threads) {
        // The count reaches zero while a thread may still be destroying its closure, so the join
        // is still needed. The lock is not held, since that destruction may post as well.
        t.join();
    }
    // Handlers go only after the joins, when no background thread is left that could use what they
    // refer to.
    m_invoke = nullptr;
    m_shortcut = nullptr;
    second_start = nullptr;
    setup_hook = nullptr;
    tray.reset();
    schemes.clear();
}

std::expected<Json, std::string> HeadlessShell::invoke(const std::string& command,
                                                       core::Body body) {
    // Shared with the reply, because a command may keep its copy of the reply after this call has
    // returned.
    auto answer = std::make_shared<std::optional<std::expected<Json, std::string>>>();
    auto mutex = std::make_shared<std::mutex>();
    Reply reply = [this, answer, mutex](std::expected<Json, std::string> result) {
        {
            std::lock_guard lock(*mutex);
            *answer = std::move(result);
        }
        // Taken only after the answer's own mutex is released, so the two locks are never held
        // together.
        std::lock_guard lock(m_mutex);
        m_changed.notify_all();
    };
    const auto* raw = std::get_if<std::vector<std::uint8_t>>(&body);
    // An oversized raw body is refused before the handler sees it; one of exactly body_limit bytes
    // passes. JSON bodies are not measured.
    if (raw && raw->size() > body_limit) {
        return std::unexpected(core::body_too_large_error(body_limit));
    }
    m_invoke(Invocation{command, std::move(body), reply});
    for (;;) {
        pump();
        {
            std::lock_guard lock(*mutex);
            if (*answer) return std::move(**answer);
        }
        std::unique_lock lock(m_mutex);
        // The predicate looks at the queue only, so an answer given on another thread with nothing
        // queued is picked up when the 5 ms run out.
        m_changed.wait_for(lock, std::chrono::milliseconds(5), [&] { return !m_queue.empty(); });
    }
}

core::SchemeResponse HeadlessShell::fetch(const std::string& scheme, std::string_view path) {
    // A scheme without a handler, including one refused through failing_schemes, makes at() throw
    // std::out_of_range.
    return schemes.at(scheme)(path);
}

// Runs until the queue is empty, including tasks posted meanwhile: one task that posts a second
// gives a result of 2.
int HeadlessShell::pump() {
    int ran = 0;
    for (;;) {
        std::function<void()> task;
        {
            std::lock_guard lock(m_mutex);
            if (m_queue.empty()) return ran;
            task = std::move(m_queue.front());
            m_queue.pop_front();
        }
        // Called without the lock, so that the task can post, spawn or pump again.
        task();
        ++ran;
    }
}

void HeadlessShell::press(const Shortcut& shortcut, ShortcutState state) {
    // The handler is called whether or not the shortcut is in `shortcuts`.
    m_shortcut(shortcut, state);
}

void HeadlessShell::wait_background_idle() {
    for (;;) {
        pump();
        std::unique_lock lock(m_mutex);
        // Both are checked under one lock, because a task may post to the main queue just before
        // it ends. Tasks in `delayed` do not count as pending work.
        if (m_running_tasks == 0 && m_queue.empty()) return;
        m_changed.wait_for(lock, std::chrono::milliseconds(5));
    }
}

std::vector<Emitted> HeadlessShell::emitted() {
    return m_emitted;
}
std::vector<std::string> HeadlessShell::requests() {
    return m_requests;
}

std::optional<WindowRecord> HeadlessShell::window(std::string_view label) {
    // A copy, so later requests do not change what the caller holds.
    if (auto* w = find(label)) return *w;
    return std::nullopt;
}

std::expected<bool, std::string> HeadlessShell::claim_single_instance(
    std::function<void()> on_second) {
    second_start = std::move(on_second);
    return !other_instance_running;
}

std::expected<void, std::string> HeadlessShell::set_scheme_handler(
    std::string scheme, std::function<core::SchemeResponse(std::string_view)> handler) {
    if (failing_schemes.contains(scheme)) {
        return std::unexpected("cannot serve the " + scheme + " scheme");
    }
    schemes[std::move(scheme)] = std::move(handler);
    return {};
}

void HeadlessShell::set_invoke_handler(std::function<void(Invocation)> handler) {
    m_invoke = std::move(handler);
}

void HeadlessShell::set_shortcut_handler(
    std::function<void(const Shortcut&, ShortcutState)> handler) {
    m_shortcut = std::move(handler);
}

void HeadlessShell::set_setup_hook(std::function<void()> hook) {
    setup_hook = std::move(hook);
}

std::expected<void, std::string> HeadlessShell::build(const AppConfig& config) {
    // Stored before the hook runs, so that the hook can already call make_windows_now() or queue a
    // callback with when_windows_made(). If the hook made the windows, the call below finds
    // nothing pending.
    m_pending = config.windows;
    if (setup_hook) setup_hook();
    if (!windows_wait) make_windows_now();
    return {};
}

void HeadlessShell::make_windows_now() {
    if (!m_pending) return;
    // Emptied before any window is made: a nested call returns at once, and a when_windows_made()
    // from one of the callbacks runs immediately. An empty window list still counts as pending, so
    // its callbacks run too.
    const auto pending = *std::exchange(m_pending, std::nullopt);
    // A creation error is discarded: that window is simply missing, while the others are made and
    // build() succeeds.
    for (const auto& w : pending) {
        (void)create_window(w);
    }
    for (auto& then : std::exchange(m_on_windows_made, {})) then();
}

void HeadlessShell::when_windows_made(std::function<void()> then) {
    if (m_pending) {
        m_on_windows_made.push_back(std::move(then));
        return;
    }
    then();
}

int HeadlessShell::run() {
    while (!exit_code) {
        pump();
        std::unique_lock lock(m_mutex);
        // A post between pump() and this wait notifies nobody; the timeout limits the resulting
        // delay to about 5 ms.
        m_changed.wait_for(lock, std::chrono::milliseconds(5));
    }
    return *exit_code;
}

void HeadlessShell::quit(int code) {
    m_stopping.store(true);
    // stopping() is true at once, but the exit code is set on the main thread behind the tasks
    // already queued, so those still run before run() returns.
    post_main([this, code] { exit_code = code; });
}

bool HeadlessShell::stopping() const {
    return m_stopping.load();
}

bool HeadlessShell::on_main_thread() const {
    return std::this_thread::get_id() == m_main_thread;
}

void HeadlessShell::post_main(std::function<void()> task) {
    std::unique_lock lock(m_mutex);
    // While tasks are still running, posts are accepted even after closing, since shut_down()
    // keeps pumping for them.
    if (m_closed && m_running_tasks == 0) {
        lock.unlock();
        task = nullptr;  // dropped outside the lock: it may own a reply that posts again
        return;
    }
    m_queue.push_back(std::move(task));
    m_changed.notify_all();
}

void HeadlessShell::spawn(std::function<void()> task) {
    std::unique_lock lock(m_mutex);
    // Stricter than post_main(): once closed, no new thread starts, so the list that shut_down()
    // joins is complete.
    if (m_closed) {
        lock.unlock();
        task = nullptr;
        return;
    }
    // Counted before the thread starts, so that wait_background_idle() cannot see zero for a task
    // just spawned.
    ++m_running_tasks;
    m_threads.emplace_back([this, task = std::move(task)] {
        task();
        std::lock_guard done(m_mutex);
        --m_running_tasks;
        m_changed.notify_all();
    });
}

void HeadlessShell::spawn_blocking(std::function<void()> task) {
    // Needs nothing extra, as spawn() already gives each task its own thread.
    spawn(std::move(task));
}

void HeadlessShell::post_main_after(std::chrono::milliseconds delay, std::function<void()> task) {
    if (m_closed) return;
    delayed.emplace_back(delay, std::move(task));
}

void HeadlessShell::run_delayed() {
    // Taken out first, so tasks added by these wait for the next call. They run in the order
    // added, whatever their delays: 500 ms added before 100 ms runs first.
    auto due = std::exchange(delayed, {});
    for (auto& [delay, task] : due) task();
    wait_background_idle();
}

WindowRecord* HeadlessShell::find(std::string_view label) {
    // The pointer stays valid while other windows come and go, but not once this one is erased.
    const auto it = m_windows.find(label);
    return it == m_windows.end() ? nullptr : &it->second;
}

bool HeadlessShell::has_window(std::string_view label) {
    return find(label) != nullptr;
}

bool HeadlessShell::is_visible(std::string_view label) {
    const WindowRecord* w = find(label);
    return w && w->visible;
}

std::expected<void, std::string> HeadlessShell::create_window(const WindowConfig& config) {
    // A label in use is reported ahead of a scripted failure, and neither refusal is logged as a
    // request.
    if (find(config.label)) return std::unexpected("a window labelled " + config.label + " exists");
    if (auto it = window_failures.find(config.label); it != window_failures.end()) {
        return std::unexpected(it->second);
    }
    // Filled by position, so the order must follow WindowRecord's fields. The window starts
    // focused only if it is visible, asks for focus and is focusable.
    WindowRecord w{config,
                   0,
                   0,
                   config.width,
                   config.height,
                   config.visible,
                   config.always_on_top,
                   config.visible && config.focus && config.focusable,
                   config.focusable,
                   {},
                   {}};
    m_windows.emplace(config.label, w);
    return record("create", config.label);
}

std::expected<void, std::string> HeadlessShell::close_window(std::string_view label) {
    auto recorded = record("close", label);
    if (!recorded) return recorded;
    // As the GTK shell does: gone after the current call has returned.
    post_main([this, label = std::string(label)] {
        if (auto it = m_windows.find(label); it != m_windows.end()) m_windows.erase(it);
    });
    return {};
}

void HeadlessShell::user_closes(std::string_view label) {
    const auto it = m_windows.find(label);
    if (it == m_windows.end()) return;
    // Copied out because the erase destroys the record holding it. It runs after the erase, so it
    // can create a window with the same label.
    auto told = it->second.config.on_closed;
    m_windows.erase(it);
    if (told) told();
}

void HeadlessShell::page_lost(std::string_view label) {
    const auto it = m_windows.find(label);
    if (it == m_windows.end()) return;
    // A copy, so that the callback may remove the window while it runs.
    auto told = it->second.config.on_page_lost;
    if (told) told();
}

std::expected<void, std::string> HeadlessShell::record(std::string_view what,
                                                       std::string_view label,
                                                       const std::string& extra) {
    // Logged before the label is checked, so requests for a missing window appear in the log too.
    // The setters below rely on this for their error: they change the record if there is one and
    // return what this gives.
    m_requests.push_back(std::string(what) + " " + std::string(label) + extra);
    if (!find(label)) return std::unexpected("no window labelled " + std::string(label));
    return {};
}

std::expected<void, std::string> HeadlessShell::set_position(std::string_view label, std::int32_t x,
                                                             std::int32_t y) {
    if (auto* w = find(label)) w->x = x, w->y = y;
    return record("position", label, " " + std::to_string(x) + " " + std::to_string(y));
}

std::expected<void, std::string> HeadlessShell::set_size(std::string_view label,
                                                         std::uint32_t width,
                                                         std::uint32_t height) {
    if (auto* w = find(label)) w->width = width, w->height = height;
    return record("size", label, " " + std::to_string(width) + " " + std::to_string(height));
}

std::expected<void, std::string> HeadlessShell::show(std::string_view label) {
    if (auto* w = find(label)) w->visible = true;
    return record("show", label);
}

std::expected<void, std::string> HeadlessShell::hide(std::string_view label) {
    // Hiding also takes the focus away, and show() does not give it back.
    if (auto* w = find(label)) w->visible = false, w->focused = false;
    return record("hide", label);
}

std::expected<void, std::string> HeadlessShell::set_title(std::string_view label,
                                                          const std::string& title) {
    if (auto* w = find(label)) w->config.title = title;
    return record("title", label, " " + title);
}

std::expected<void, std::string> HeadlessShell::set_always_on_top(std::string_view label,
                                                                  bool on_top) {
    if (auto* w = find(label)) w->on_top = on_top;
    return record("on-top", label, on_top ? " true" : " false");
}

std::expected<void, std::string> HeadlessShell::focus(std::string_view label) {
    // A window that is not focusable stays unfocused, yet the request is logged and succeeds.
    if (auto* w = find(label)) w->focused = w->focusable;
    return record("focus", label);
}

std::expected<void, std::string> HeadlessShell::set_focusable(std::string_view label,
                                                              bool focusable) {
    if (auto* w = find(label)) {
        w->focusable = focusable;
        // Can only take focus away: turning focusable off and on again leaves the window
        // unfocused.
        w->focused = w->focused && focusable;
    }
    return record("focusable", label, focusable ? " true" : " false");
}

std::expected<void, std::string> HeadlessShell::set_backdrop(std::string_view label,
                                                             const core::BgrxFrame& frame,
                                                             Tint tint) {
    auto* w = find(label);
    // This refusal is not logged, whereas a missing window falls through to record(), which logs
    // it and fails.
    if (w && !w->config.backdrop) {
        return std::unexpected("the window " + std::string(label) + " has no backdrop");
    }
    if (w) w->backdrop = frame, w->tint = tint;
    return record("backdrop", label,
                  " " + std::to_string(frame.width) + " " + std::to_string(frame.height));
}

std::expected<void, std::string> HeadlessShell::drop_backdrop(std::string_view label) {
    if (auto* w = find(label)) w->backdrop = {};
    return record("drop-backdrop", label);
}

std::expected<void, std::string> HeadlessShell::emit(std::string_view event,
                                                     std::string_view payload_json) {
    // One entry with an empty window name, however many windows there are.
    m_emitted.push_back({std::string(event), std::string(payload_json), {}});
    return {};
}

std::expected<void, std::string> HeadlessShell::emit_to(std::string_view label,
                                                        std::string_view event,
                                                        std::string_view payload_json) {
    // Unlike the window requests, an event for a missing window leaves no trace in the log.
    if (!find(label)) return std::unexpected("no window labelled " + std::string(label));
    m_emitted.push_back({std::string(event), std::string(payload_json), std::string(label)});
    return {};
}

bool HeadlessShell::takes_frames(std::string_view label) {
    return frames_shared && find(label);
}

void HeadlessShell::emit_with_frame(std::string_view label, std::string_view event,
                                    std::string_view payload_json, const core::BgrxFrame& frame,
                                    std::function<void()> on_taken) {
    // Only the frame's size is logged, at once; on_taken waits for hand_frames().
    m_emitted.push_back({std::string(event), std::string(payload_json), std::string(label),
                         frame.width, frame.height});
    m_frames_due.push_back(std::move(on_taken));
}

void HeadlessShell::hand_frames() {
    // Moved out first, so a frame sent from one of these callbacks waits for the next
    // hand_frames().
    auto due = std::move(m_frames_due);
    m_frames_due.clear();
    for (auto& then : due) then();
}

// Pages here load at once: the next turn of the main queue.
std::expected<void, std::string> HeadlessShell::when_loaded(std::string_view label,
                                                            std::function<void()> then) {
    if (!find(label)) return std::unexpected("no window labelled " + std::string(label));
    post_main(std::move(then));
    return {};
}

std::expected<void, std::string> HeadlessShell::register_shortcut(const Shortcut& shortcut) {
    // Looked up by key alone, so a failure set for "Print" also refuses it with any modifiers.
    if (auto it = shortcut_failures.find(shortcut.key); it != shortcut_failures.end()) {
        return std::unexpected(it->second);
    }
    shortcuts.push_back(shortcut);
    return {};
}

std::expected<void, std::string> HeadlessShell::unregister_shortcut(const Shortcut& shortcut) {
    // Removes every equal entry, comparing modifiers and key, so one call undoes repeated
    // registrations.
    std::erase(shortcuts, shortcut);
    return {};
}

std::expected<void, std::string> HeadlessShell::create_tray(const TrayConfig& config,
                                                            TrayHandlers handlers) {
    tray_config = config;
    tray = std::move(handlers);
    return {};
}

void HeadlessShell::set_tray_tooltip(const std::string& tooltip) {
    // Logged even when there is no tray yet.
    tooltips.push_back(tooltip);
    if (tray_config) tray_config->tooltip = tooltip;
}

void HeadlessShell::set_tray_item_label(std::string_view id, const std::string& label) {
    if (!tray_config) return;
    for (auto& item : tray_config->menu) {
        if (item.id == id) item.label = label;
    }
}

void HeadlessShell::set_tray_item_checked(std::string_view id, bool checked) {
    if (!tray_config) {
        return;
    }
    for (auto& item : tray_config->menu) {
        // Tests whether the item has a check state, not whether it is ticked: an item holding
        // false can become true, and a plain item stays plain.
        if (item.id == id && item.checked) {
            item.checked = checked;
        }
    }
}

std::expected<std::optional<std::string>, std::string> HeadlessShell::save_dialog(
    const SaveDialogOptions& options) {
    // Like a real dialog: shown on the main thread while the calling task waits.
    std::expected<std::optional<std::string>, std::string> answer;
    // Capturing locals by reference works because this call returns only after the step has run or
    // been dropped unrun. Called on the main thread, it runs directly.
    auto shown = run_on_main_and_wait(*this, [&] {
        dialogs.push_back(options);
        // Without a scripted answer the dialog counts as cancelled.
        answer = dialog_answer ? dialog_answer(options) : std::optional<std::string>{};
    });
    if (!shown) return std::unexpected(shown.error());
    return answer;
}

}  // namespace glimra::shell::headless
