// SPDX-License-Identifier: MIT
#pragma once
// The desktop application shell, in the pieces a caller needs: `Windows` (web-view windows by
// label and their pages' events), `Tasks` (the main queue and background work), `Services`
// (shortcuts, tray, save dialog), and `Shell`, which adds the bridge, the schemes, the single
// instance and the event loop.
// Backends: gtk/ (GTK 3 + WebKitGTK 4.1) and headless/ (records, for tests).
#include <chrono>
#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/commands.hpp"
#include "core/frame.hpp"
#include "core/image_protocol.hpp"

namespace glimra::shell {

using core::Json;

struct WindowConfig {
    std::string label;
    std::string page;  // path under the program's own origin, e.g. "overlay.html"
    std::string title;
    std::uint32_t width = 800;  // logical pixels at creation
    std::uint32_t height = 600;
    bool visible = true;
    bool decorations = true;
    bool shadow = true;
    bool resizable = true;
    bool transparent = false;
    bool always_on_top = false;
    bool skip_taskbar = false;
    bool focus = true;  // take the focus when first shown
    // Holds the keyboard while shown, so that a key pressed the instant it appears, before
    // the window manager hands over the focus, still reaches its page.
    bool hold_keyboard = false;
    // Tells its page the pointer's position in physical pixels before each press, move and
    // release ("pointer-pixels"): pages get whole CSS pixels, which at 150 % lose the pixel.
    bool pointer_pixels = false;
    bool centered = false;
    bool focusable = true;  // false: never takes the keyboard focus, not even on a click
    // Pointer input goes to the windows below. Such a window is not managed by the window
    // manager (whose frame would take the clicks): it is above the others and in no taskbar.
    bool click_through = false;
    // Covers the monitor at its position, above every other window, with the keyboard its
    // own while shown: on Wayland a layer-shell surface on that output (where a program may
    // neither place a window nor take the keyboard); elsewhere a plain window at that place.
    bool cover_monitor = false;
    // Stays exactly where the program puts it, over panels too: on X11 a window no window
    // manager handles (they keep managed windows off their panels), above the others, which
    // takes the keyboard focus itself when it shows and when it is clicked.
    bool exact_place = false;
    // Pill: without a compositor the window is cut to the rounded bar that fills its width
    // and the middle 80 % of its height, so transparent corners do not show black.
    enum class Shape { Rectangle, Pill } shape = Shape::Rectangle;
    // A press of the primary button anywhere on the page and a drag move the window, for
    // a window that has no frame to hold. The page still sees the press, moves and release.
    bool moved_by_dragging = false;
    // Main thread, after the user (not the program) closed a window the program made.
    std::function<void()> on_closed{};
    // Main thread, after the window's web process ended (killed, crashed): its page is loading
    // again from the start, and whatever it showed or held is gone.
    std::function<void()> on_page_lost{};
    // A native picture can lie over the page (`set_backdrop`), so that the window shows an
    // image the moment it is shown, before its page has drawn anything.
    bool backdrop = false;
};

// A colour laid over a picture, as CSS's rgba() gives it.
struct Tint {
    std::uint8_t r = 0, g = 0, b = 0;
    double alpha = 0;
};

struct AppConfig {
    std::string product_name;
    std::string version;
    std::string identifier;
    std::string maker;
    std::string description;
    std::vector<WindowConfig> windows;  // created hidden or shown at build time
};

// Answers one invocation exactly once; callable from any thread.
using Reply = std::function<void(std::expected<Json, std::string>)>;

struct Invocation {
    std::string command;
    core::Body body;
    Reply reply;
};

struct Shortcut {
    enum Modifier : unsigned { None = 0, Shift = 1, Ctrl = 2, Alt = 4, Super = 8 };
    unsigned modifiers = None;
    std::string key;  // key name as X11 spells its keysym: "Print", "a", "Escape"

    bool operator==(const Shortcut&) const = default;
    // "PrtScn"-style human text, e.g. "Alt+Shift+A".
    [[nodiscard]] std::string text() const;
};

enum class ShortcutState { Pressed, Released };

struct TrayMenuItem {
    std::string id;  // empty for a separator
    std::string label;
    std::optional<bool> checked{};  // set for a check item: its state
};

struct TrayConfig {
    std::string id;
    std::string tooltip;
    std::vector<TrayMenuItem> menu;
};

struct TrayHandlers {
    std::function<void()> left_click;                      // on the button's release
    std::function<void(const std::string& id)> menu_item;  // a menu entry chosen
};

struct SaveDialogOptions {
    std::string title;
    std::string filter_name;
    std::string filter_extension;  // without the dot
    std::string folder;
    std::string file_name;
};

// Windows by label and the events sent to their pages. Main thread; sizes and positions in
// physical pixels.
class Windows {
public:
    virtual ~Windows() = default;

    virtual bool has_window(std::string_view label) = 0;
    // False for a hidden window and for a label without one.
    virtual bool is_visible(std::string_view label) = 0;
    virtual std::expected<void, std::string> create_window(const WindowConfig& config) = 0;
    // Ends a window made with create_window, freeing its label. It goes once the event being
    // handled is done, so a page may ask for the end of its own window.
    virtual std::expected<void, std::string> close_window(std::string_view label) = 0;
    virtual std::expected<void, std::string> set_position(std::string_view label, std::int32_t x,
                                                          std::int32_t y) = 0;
    virtual std::expected<void, std::string> set_size(std::string_view label, std::uint32_t width,
                                                      std::uint32_t height) = 0;
    virtual std::expected<void, std::string> show(std::string_view label) = 0;
    virtual std::expected<void, std::string> hide(std::string_view label) = 0;
    virtual std::expected<void, std::string> set_title(std::string_view label,
                                                       const std::string& title) = 0;
    virtual std::expected<void, std::string> set_always_on_top(std::string_view label,
                                                               bool on_top) = 0;
    virtual std::expected<void, std::string> focus(std::string_view label) = 0;
    // False: the window never takes the keyboard focus, neither when shown nor when clicked.
    virtual std::expected<void, std::string> set_focusable(std::string_view label,
                                                           bool focusable) = 0;
    // Shows `frame` under `tint` over the whole page of a window made with `backdrop`, until
    // `drop_backdrop`; the frame's bytes are read during the call only. Input for the page
    // waits meanwhile and reaches it, in order, once the picture has gone.
    virtual std::expected<void, std::string> set_backdrop(std::string_view label,
                                                          const core::BgrxFrame& frame,
                                                          Tint tint) = 0;
    virtual std::expected<void, std::string> drop_backdrop(std::string_view label) = 0;
    // To every page; `payload_json` is JSON text ("null" for none).
    virtual std::expected<void, std::string> emit(std::string_view event,
                                                  std::string_view payload_json) = 0;
    // To the page of one window only, so that other pages are not woken.
    virtual std::expected<void, std::string> emit_to(std::string_view label, std::string_view event,
                                                     std::string_view payload_json) = 0;
    // True when the window's page takes frames in shared memory now (`emit_with_frame`).
    virtual bool takes_frames(std::string_view label) = 0;
    // The event to one window's page with the frame's pixels beside it in shared memory, as
    // the payload's `pixels` ({width, height, data, release}: RGBA rows in a Uint8ClampedArray,
    // and a function that gives their memory back once the page has put them elsewhere). The
    // pixels are made ready off the main thread and the event goes later, from the main
    // thread; when they cannot be made or handed over, or the page refuses them, the event
    // goes without `pixels`. `on_taken` runs on the main thread once the page has them, before
    // its handler runs. The page may not paint before then (nor need to: this is for a page
    // under a backdrop), so a window about to show gets this first.
    virtual void emit_with_frame(std::string_view label, std::string_view event,
                                 std::string_view payload_json, const core::BgrxFrame& frame,
                                 std::function<void()> on_taken) = 0;
    // Runs `then` on the main thread once the window's page has loaded, at once if it has;
    // dropped with the window.
    virtual std::expected<void, std::string> when_loaded(std::string_view label,
                                                         std::function<void()> then) = 0;
    // The configured windows are made after the set-up hook, once the tray is up, so that the
    // shortcuts and the tray icon need not wait for the web engine; until then has_window()
    // is false for them. This makes them at once if they are still to come, for a request
    // that needs them now.
    virtual void make_windows_now() = 0;
    // Runs `then` on the main thread once the configured windows exist, at once if they do.
    virtual void when_windows_made(std::function<void()> then) = 0;
};

// The main thread's queue and background work. Any thread.
class Tasks {
public:
    virtual ~Tasks() = default;

    // Dropped unrun once the program is ending.
    virtual void post_main(std::function<void()> task) = 0;
    virtual void spawn(std::function<void()> task) = 0;           // small worker pool
    virtual void spawn_blocking(std::function<void()> task) = 0;  // a thread of its own
    // Main thread: runs `task` there once `delay` has passed, unless the program ends first.
    virtual void post_main_after(std::chrono::milliseconds delay, std::function<void()> task) = 0;
    // True once the program is ending: a long task polls it, returns soon, and is waited for.
    [[nodiscard]] virtual bool stopping() const = 0;
    [[nodiscard]] virtual bool on_main_thread() const = 0;
};

// Runs `task` on the main thread and waits until it has run; at once when called there.
// Fails, without running it, when the program ends first.
std::expected<void, std::string> run_on_main_and_wait(Tasks& tasks,
                                                      const std::function<void()>& task);

// Desktop services. Main thread unless said otherwise.
class Services {
public:
    virtual ~Services() = default;

    virtual std::expected<void, std::string> register_shortcut(const Shortcut& shortcut) = 0;
    virtual std::expected<void, std::string> unregister_shortcut(const Shortcut& shortcut) = 0;
    // True where the compositor owns the keys (Wayland): shortcuts are bindings made there
    // that start `glimra --capture`, and registering them here always fails.
    [[nodiscard]] virtual bool compositor_owns_shortcuts() const { return false; }
    virtual std::expected<void, std::string> create_tray(const TrayConfig& config,
                                                         TrayHandlers handlers) = 0;
    // Shows a check item's state. Choosing the item only calls the handler, which says here
    // what the state has become.
    virtual void set_tray_item_checked(std::string_view id, bool checked) = 0;
    // Changes the tray icon's tooltip (a delayed capture counts down in it).
    virtual void set_tray_tooltip(const std::string& tooltip) { (void)tooltip; }
    // A new label for an item, in the menu as the tray host shows it from now on.
    virtual void set_tray_item_label(std::string_view id, const std::string& label) = 0;
    // Any thread: blocks a worker while the dialog runs on the main thread. nullopt = cancelled.
    virtual std::expected<std::optional<std::string>, std::string> save_dialog(
        const SaveDialogOptions& options) = 0;
};

// A `glimra capture` that a later start handed to this copy: the request (JSON text) and its
// answer, given once from any thread: the answer's line and the bytes for standard output.
using InstanceReply = std::function<void(std::string line, core::SharedBytes tail)>;
using InstanceRequestHandler = std::function<void(std::string request, InstanceReply reply)>;

// The whole shell: the three pieces, and its set-up and lifetime.
class Shell : public Windows, public Tasks, public Services {
public:
    ~Shell() override = default;

    // --- set-up, before build() ---
    // True when this is the only running copy. False when another copy runs: it has been
    // told about this start (its `on_second_start` runs there) and this copy should exit 0.
    virtual std::expected<bool, std::string> claim_single_instance(
        std::function<void()> on_second_start) = 0;
    // Before claim_single_instance: capture requests of later starts, on the main thread.
    virtual void set_instance_request_handler(InstanceRequestHandler handler) { (void)handler; }
    virtual std::expected<void, std::string> set_scheme_handler(
        std::string scheme, std::function<core::SchemeResponse(std::string_view path)> handler) = 0;
    // Called on the main thread for every call from a page of the program.
    virtual void set_invoke_handler(std::function<void(Invocation)> handler) = 0;
    // Main thread, any time: raw bodies over `bytes` are refused from their declared length,
    // or as soon as more arrive, before a command sees them.
    virtual void set_body_limit(std::size_t bytes) = 0;
    virtual void set_shortcut_handler(
        std::function<void(const Shortcut&, ShortcutState)> handler) = 0;
    // Runs once on the main thread during build(), before the configured windows exist.
    virtual void set_setup_hook(std::function<void()> hook) = 0;
    virtual std::expected<void, std::string> build(const AppConfig& config) = 0;
    // Runs the event loop until quit(); returns the exit code.
    virtual int run() = 0;
    // Any thread.
    virtual void quit(int code) = 0;
    // Main thread, after run() and before whatever the tasks and handlers refer to goes:
    // stopping() turns true, new tasks are refused, tasks still queued are dropped unrun, and
    // running ones are waited for while the main thread keeps serving their hand-overs. The
    // handlers given above are dropped. Idempotent; the shell's destructor does it too.
    virtual void shut_down() = 0;
};

}  // namespace glimra::shell
