// SPDX-License-Identifier: MIT
#pragma once
// The web engine behind the shell's windows, as the shell sees it: windows that each show one
// page of the program, and the schemes and the bridge their pages use. WebKitGTK stays out of
// this header: the program loads the engine as a library of its own when it makes its first
// window, since WebKitGTK alone takes about 90 ms to load, which the tray icon and the key
// grabs need not wait for.
#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include <gtk/gtk.h>

#include "shell/gtk/app_pages.hpp"
#include "shell/gtk/main_queue.hpp"
#include "shell/shell.hpp"

namespace glimra::shell::gtk {

using SchemeHandler = std::function<core::SchemeResponse(std::string_view path)>;

struct WebHostOptions {
    AppPages pages;
    bool console_to_stdout = false;  // page console lines on standard output (tests)
    // The web process extension's folder (frames in shared memory); empty: none, frames go
    // through the image scheme.
    std::string web_extensions_dir;
};

// Schemes the engine serves itself; the program may not take them.
inline constexpr const char* app_scheme = "app";
inline constexpr const char* bridge_scheme = "glimra-ipc";
inline bool is_engine_scheme(std::string_view scheme) {
    return scheme == app_scheme || scheme == bridge_scheme;
}

// One top-level window showing one page. Main thread; positions and sizes in physical pixels.
class PageWindow {
public:
    virtual ~PageWindow() = default;

    virtual void move(std::int32_t x, std::int32_t y) = 0;
    virtual void resize(std::uint32_t width, std::uint32_t height) = 0;
    virtual void show() = 0;
    virtual void hide() = 0;
    virtual void set_keep_above(bool above) = 0;
    virtual void focus() = 0;
    // False: the window manager is told the window takes no input focus, and GTK refuses it.
    virtual void set_focusable(bool focusable) = 0;
    // The native picture over the page (windows made with `backdrop`).
    virtual std::expected<void, std::string> set_backdrop(const core::BgrxFrame& frame,
                                                          Tint tint) = 0;
    virtual void drop_backdrop() = 0;
    [[nodiscard]] virtual bool visible() const = 0;
    // Sees the keys of a window that holds the keyboard first; true takes the key.
    virtual void set_key_filter(std::function<bool(const GdkEventKey&)> filter) = 0;
    // Runs `then` once the page has loaded, at once if it has.
    virtual void when_loaded(std::function<void()> then) = 0;
    // A script for the page; a page still loading gets it once loaded.
    virtual void run_in_page(const std::string& script) = 0;
    // The page is loaded in a web process that takes frames in shared memory.
    [[nodiscard]] virtual bool takes_frames() const = 0;
    // The event with the frame in `fd` (a sealed memfd of B,G,R,X rows, which this takes) to
    // such a page; `on_answer` runs with true once the page has it, before its handler runs,
    // and with false when the page refused it or went without it. False, the descriptor
    // closed, when the page cannot take it.
    virtual bool emit_with_frame(const std::string& event, const std::string& payload_json, int fd,
                                 std::uint32_t width, std::uint32_t height,
                                 std::function<void(bool taken)> on_answer) = 0;
    // The same with the rows at the start of a System V segment, unchanged until the answer.
    virtual bool emit_with_segment(const std::string& event, const std::string& payload_json,
                                   int segment_id, std::uint32_t width, std::uint32_t height,
                                   std::function<void(bool taken)> on_answer) = 0;
    // The view paints nothing from `hold_paint` until `resume_paint` with the number it gave
    // (a later hold wins), nor after a drop of the backdrop: the page's next paint is then of
    // what it was about to show. At 4K every full paint is 33 MB of fresh memory in each
    // process.
    virtual unsigned hold_paint() = 0;
    virtual void resume_paint(unsigned hold) = 0;

    [[nodiscard]] virtual GtkWindow* window() const = 0;
    [[nodiscard]] virtual GtkWidget* view() const = 0;  // the web view in it
};

class WebEngine {
public:
    virtual ~WebEngine() = default;

    virtual void set_invoke_handler(std::function<void(Invocation)> handler) = 0;
    virtual void set_body_limit(std::size_t bytes) = 0;
    // Setting a scheme again replaces its handler.
    virtual std::expected<void, std::string> set_scheme(const std::string& scheme,
                                                        SchemeHandler handler) = 0;
    // The program's handlers go; calls and requests are refused from then on.
    virtual void drop_handlers() = 0;
    // `on_closed` runs when the user closes the window (it is destroyed then).
    virtual std::unique_ptr<PageWindow> create_window(const WindowConfig& config,
                                                      std::function<void()> on_closed) = 0;
    // To every page; a page still loading gets it once loaded.
    virtual void run_in_every_page(const std::string& script) = 0;
};

using WebEngineMaker = std::function<std::expected<std::unique_ptr<WebEngine>, std::string>(
    std::shared_ptr<MainQueue> main, WebHostOptions options)>;

// The engine built into the same binary (the shell's tests).
std::expected<std::unique_ptr<WebEngine>, std::string> make_web_engine(
    std::shared_ptr<MainQueue> main, WebHostOptions options);

// The engine library's one entry point, found by name once the library is loaded.
inline constexpr const char* web_engine_symbol = "glimra_make_web_engine";
using WebEngineEntry = WebEngine* (*)(std::shared_ptr<MainQueue>* main, WebHostOptions* options,
                                      std::string* error);

}  // namespace glimra::shell::gtk
