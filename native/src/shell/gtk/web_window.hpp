// SPDX-License-Identifier: MIT
#pragma once
// One top-level window showing one page of the program.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include "shell/gtk/backdrop.hpp"
#include "shell/gtk/web_host.hpp"
#include "shell/gtk/window_drag.hpp"
#include "shell/gtk/x11_focus_loan.hpp"
#include "shell/shell.hpp"

namespace glimra::shell::gtk {

class WebWindow {
public:
    // `on_closed` runs when the user closes the window (it is destroyed then).
    WebWindow(WebHost& host, const WindowConfig& config, std::function<void()> on_closed);
    ~WebWindow();
    WebWindow(const WebWindow&) = delete;
    WebWindow& operator=(const WebWindow&) = delete;

    // Positions and sizes in physical pixels.
    void move(std::int32_t x, std::int32_t y);
    void resize(std::uint32_t width, std::uint32_t height);
    void show();
    void hide();
    void set_keep_above(bool above);
    void focus();
    // False: the window manager is told the window takes no input focus, and GTK refuses it.
    void set_focusable(bool focusable);
    // The native picture over the page (windows made with `backdrop`).
    std::expected<void, std::string> set_backdrop(const core::BgrxFrame& frame, Tint tint);
    void drop_backdrop();
    // As the engine's window says (`PageWindow::hold_paint`).
    unsigned hold_paint();
    void resume_paint(unsigned hold);
    [[nodiscard]] bool visible() const;
    // Sees the keys of a window that holds the keyboard first; true takes the key.
    void set_key_filter(std::function<bool(const GdkEventKey&)> filter);

    [[nodiscard]] GtkWindow* window() const { return m_window; }
    [[nodiscard]] WebKitWebView* view() const { return m_view; }

private:
    static void on_page_lost(WebKitWebView*, WebKitWebProcessTerminationReason, gpointer self);
    static gboolean on_delete(GtkWidget*, GdkEvent*, gpointer self);
    static gboolean on_press(GtkWidget*, GdkEventButton*, gpointer self);
    static void on_size_allocate(GtkWidget*, GdkRectangle* allocation, gpointer self);
    static void on_composited_changed(GdkScreen*, gpointer self);
    void apply_shape();
    static gboolean on_map(GtkWidget*, GdkEvent*, gpointer self);
    static gboolean on_unmap(GtkWidget*, GdkEvent*, gpointer self);
    static gboolean retry_grab(gpointer self);
    static gboolean on_key(GtkWidget*, GdkEventKey* event, gpointer self);
    static gboolean on_early_input(GtkWidget*, GdkEvent* event, gpointer self);
    void replay_held_input();
    void drop_held_input();
    bool grab_keyboard();
    void release_keyboard();
    [[nodiscard]] int scale() const;
    void apply_size(gint width, gint height);

    GtkWindow* m_window = nullptr;  // owned by GTK's toplevel list until destroyed
    WebKitWebView* m_view = nullptr;
    bool m_resizable = true;
    bool m_layer = false;           // a layer-shell surface covering one output (Wayland)
    bool m_floating_layer = false;  // a click-through layer-shell surface at a place (Wayland)
    // A monitor cover or a window placed exactly, on X11: unmanaged (override-redirect), so no
    // window manager moves it off its panels, frames it, animates it or keeps it from the keyboard.
    bool m_unmanaged = false;
    X11FocusLoan m_focus_loan;
    bool m_focusable = true;
    WindowConfig::Shape m_shape = WindowConfig::Shape::Rectangle;
    bool m_hold_keyboard = false;
    bool m_grabbed = false;
    guint m_grab_retry = 0;  // a timer source while another program holds the keyboard
    int m_grab_tries = 0;
    std::optional<std::pair<gint, gint>> m_position;  // the last place asked for, logical
    std::function<void()> m_on_closed;
    std::function<void()> m_on_page_lost;
    std::function<bool(const GdkEventKey&)> m_key_filter;
    std::unique_ptr<WindowDrag> m_drag;  // for a window moved by dragging its page
    std::unique_ptr<Backdrop> m_backdrop;
    // Input that came while the backdrop covered a page not yet drawn: the page gets it, in
    // order, once it has drawn. A web process busy with its first paint after a show drops
    // what reaches it meanwhile.
    std::vector<GdkEvent*> m_held_input;
    bool m_replaying = false;
    unsigned m_paint_hold = 0;  // the latest hold; the view paints while it is resumed
    bool m_paint_held = false;
    bool m_focus_after_hold = false;  // the view had the focus when the hold began
};

}  // namespace glimra::shell::gtk
