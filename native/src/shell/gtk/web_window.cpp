// SPDX-License-Identifier: MIT
#include "shell/gtk/web_window.hpp"

#include <algorithm>
#include <cmath>

#include <gdk/gdkwayland.h>
#include <gdk/gdkx.h>
#include <gtk-layer-shell.h>

#include "shell/gtk/layer_place.hpp"

namespace glimra::shell::gtk {

namespace {

void use_rgba_visual(GtkWindow* window) {
    GdkScreen* screen = gtk_widget_get_screen(GTK_WIDGET(window));
    if (GdkVisual* visual = gdk_screen_get_rgba_visual(screen)) {
        gtk_widget_set_visual(GTK_WIDGET(window), visual);
    }
    gtk_widget_set_app_paintable(GTK_WIDGET(window), TRUE);
}

// A bar with round ends across the whole width and the middle 80 % of the height, as rows.
cairo_region_t* pill_region(int width, int height) {
    cairo_region_t* region = cairo_region_create();
    const int inset = height / 10;
    const int bar = height - 2 * inset;
    const double radius = std::min(bar, width) / 2.0;
    for (int row = 0; row < bar; ++row) {
        const double from_centre = std::abs(row + 0.5 - bar / 2.0);
        const double half =
            from_centre < radius ? std::sqrt(radius * radius - from_centre * from_centre) : 0.0;
        const int left = static_cast<int>(std::lround(radius - half));
        const cairo_rectangle_int_t strip{left, inset + row, width - 2 * left, 1};
        if (strip.width > 0) cairo_region_union_rectangle(region, &strip);
    }
    return region;
}

// Above every window and panel on one output, all of it, taking every key while shown: what
// a full-screen window on X11 with a keyboard grab is.
void make_monitor_cover(GtkWindow* window) {
    gtk_layer_init_for_window(window);
    gtk_layer_set_namespace(window, "glimra-overlay");
    gtk_layer_set_layer(window, GTK_LAYER_SHELL_LAYER_OVERLAY);
    for (const auto edge : {GTK_LAYER_SHELL_EDGE_LEFT, GTK_LAYER_SHELL_EDGE_RIGHT,
                            GTK_LAYER_SHELL_EDGE_TOP, GTK_LAYER_SHELL_EDGE_BOTTOM}) {
        gtk_layer_set_anchor(window, edge, TRUE);
    }
    gtk_layer_set_exclusive_zone(window, -1);  // over panels, not beside them
    gtk_layer_set_keyboard_mode(window, GTK_LAYER_SHELL_KEYBOARD_MODE_EXCLUSIVE);
}

}  // namespace

WebWindow::WebWindow(WebHost& host, const WindowConfig& config, std::function<void()> on_closed)
    : m_resizable(config.resizable),
      m_shape(config.shape),
      m_hold_keyboard(config.hold_keyboard),
      m_on_closed(std::move(on_closed)),
      m_on_page_lost(config.on_page_lost) {
    const bool layers =
        GDK_IS_WAYLAND_DISPLAY(gdk_display_get_default()) && gtk_layer_is_supported();
    m_layer = config.cover_monitor && layers;
    m_floating_layer = config.click_through && !m_layer && layers;
    m_unmanaged = (config.cover_monitor || config.exact_place) && !m_layer &&
                  GDK_IS_X11_DISPLAY(gdk_display_get_default());
    // A window manager's frame takes the clicks that a window's input shape lets through, so
    // a click-through window goes unmanaged, as tooltips do: above the managed windows,
    // outside any taskbar, never given the focus by the window manager. A layer surface is
    // made from a toplevel. A monitor cover and a window placed exactly go unmanaged too: window
    // managers keep managed windows off their panels' struts (xfwm4 moves them below a top
    // panel, whatever the window asks), and some frame, animate or shade what they map.
    const bool popup = (config.click_through && !m_floating_layer) || m_unmanaged;
    m_window = GTK_WINDOW(gtk_window_new(popup ? GTK_WINDOW_POPUP : GTK_WINDOW_TOPLEVEL));
    gtk_window_set_title(m_window, config.title.c_str());
    gtk_window_set_decorated(m_window, config.decorations ? TRUE : FALSE);
    gtk_window_set_keep_above(m_window, config.always_on_top ? TRUE : FALSE);
    gtk_window_set_skip_taskbar_hint(m_window, config.skip_taskbar ? TRUE : FALSE);
    gtk_window_set_skip_pager_hint(m_window, config.skip_taskbar ? TRUE : FALSE);
    gtk_window_set_focus_on_map(m_window, config.focus ? TRUE : FALSE);
    if (config.centered) gtk_window_set_position(m_window, GTK_WIN_POS_CENTER);
    // Taking neither keys nor the pointer.
    if (m_floating_layer) {
        make_corner_layer(m_window, "glimra-hud", GTK_LAYER_SHELL_KEYBOARD_MODE_NONE);
    }
    if (m_layer) {
        make_monitor_cover(m_window);
        m_hold_keyboard = false;  // the layer's exclusive keyboard does it
    }
    // Compositors draw a shadow around an unmanaged window (Metacity's spills onto the next
    // monitor), but not around a drag-and-drop one.
    if (m_unmanaged && config.cover_monitor) {
        gtk_window_set_type_hint(m_window, GDK_WINDOW_TYPE_HINT_DND);
    }
    if (config.transparent) use_rgba_visual(m_window);
    // No client-side shadow to switch off: X11 windows without decorations have none.

    // The overlay's page keeps a process of its own: it holds the frozen frame (33 MB at 4K)
    // and must not wait on another page's work. The pins, the preview and the pill share one.
    m_view = host.create_view(config.page, config.transparent, !config.backdrop);
    GtkWidget* content = GTK_WIDGET(m_view);
    if (config.backdrop) {
        // In the same window, so it works without a compositor: GTK paints the picture over
        // the page in one pass.
        content = gtk_overlay_new();
        gtk_container_add(GTK_CONTAINER(content), GTK_WIDGET(m_view));
        m_backdrop = std::make_unique<Backdrop>(content);
        gtk_widget_show(content);
        // The page (or the picture) covers the whole window with opaque pixels: the theme's
        // colour under it would be one more fill of the window's size in the X server (33 MB
        // at 4K) on every paint, which nothing shows.
        gtk_widget_set_app_paintable(GTK_WIDGET(m_window), TRUE);
        for (const char* signal : {"key-press-event", "key-release-event", "button-press-event",
                                   "button-release-event", "motion-notify-event", "scroll-event"}) {
            g_signal_connect(m_view, signal, G_CALLBACK(&WebWindow::on_early_input), this);
        }
    }
    gtk_container_add(GTK_CONTAINER(m_window), content);
    gtk_widget_show(GTK_WIDGET(m_view));
    // Without a request of its own the view asks for nothing and GTK gives it 200 px.
    gtk_widget_set_size_request(GTK_WIDGET(m_view), 1, 1);
    // Creation sizes are logical pixels.
    apply_size(static_cast<gint>(std::max<std::uint32_t>(config.width, 1)),
               static_cast<gint>(std::max<std::uint32_t>(config.height, 1)));

    g_signal_connect(m_window, "delete-event", G_CALLBACK(&WebWindow::on_delete), this);
    // After the host's own handler, which has begun loading the page again.
    if (m_on_page_lost) {
        g_signal_connect(m_view, "web-process-terminated", G_CALLBACK(&WebWindow::on_page_lost),
                         this);
    }
    if (!config.focusable) set_focusable(false);
    if (config.click_through) {
        // An empty input shape: every pointer event goes to the window below.
        cairo_region_t* nothing = cairo_region_create();
        gtk_widget_input_shape_combine_region(GTK_WIDGET(m_window), nothing);
        cairo_region_destroy(nothing);
    }
    if (m_shape == WindowConfig::Shape::Pill) {
        g_signal_connect(m_window, "size-allocate", G_CALLBACK(&WebWindow::on_size_allocate), this);
        g_signal_connect(gtk_widget_get_screen(GTK_WIDGET(m_window)), "composited-changed",
                         G_CALLBACK(&WebWindow::on_composited_changed), this);
    }
    if (m_unmanaged && config.focusable && !config.cover_monitor) {
        g_signal_connect(m_view, "button-press-event", G_CALLBACK(&WebWindow::on_press), this);
    }
    if (config.moved_by_dragging) {
        // Remembered as the window's place, which a show after a hide goes back to.
        m_drag = std::make_unique<WindowDrag>(m_window, GTK_WIDGET(m_view), [this](gint x, gint y) {
            m_position = {x, y};
        });
    }
    if (m_hold_keyboard) {
        g_signal_connect(m_window, "map-event", G_CALLBACK(&WebWindow::on_map), this);
        g_signal_connect(m_window, "unmap-event", G_CALLBACK(&WebWindow::on_unmap), this);
        g_signal_connect(m_window, "key-press-event", G_CALLBACK(&WebWindow::on_key), this);
        g_signal_connect(m_window, "key-release-event", G_CALLBACK(&WebWindow::on_key), this);
    }
    // The X window exists from the start, hidden, so placing it before its first show is a
    // plain move and resize, and the first show costs no realisation.
    gtk_widget_realize(GTK_WIDGET(m_window));
    if (config.visible) show();
}

WebWindow::~WebWindow() {
    m_drag.reset();
    drop_held_input();
    release_keyboard();
    if (m_window) {
        g_signal_handlers_disconnect_by_data(m_window, this);
        g_signal_handlers_disconnect_by_data(m_view, this);
        g_signal_handlers_disconnect_by_data(gtk_widget_get_screen(GTK_WIDGET(m_window)), this);
        gtk_widget_destroy(GTK_WIDGET(m_window));
    }
}

void WebWindow::on_page_lost(WebKitWebView*, WebKitWebProcessTerminationReason, gpointer self) {
    auto* window = static_cast<WebWindow*>(self);
    // A copy: the program may close this window from it.
    auto lost = window->m_on_page_lost;
    lost();
}

gboolean WebWindow::on_delete(GtkWidget*, GdkEvent*, gpointer self) {
    // The owner drops this object, which destroys the window; later use creates it afresh.
    auto* window = static_cast<WebWindow*>(self);
    auto closed = window->m_on_closed;
    if (closed) closed();
    return TRUE;
}

// The focus a window manager would give a managed window on a click.
gboolean WebWindow::on_press(GtkWidget*, GdkEventButton*, gpointer self) {
    static_cast<WebWindow*>(self)->focus();
    return FALSE;
}

void WebWindow::on_size_allocate(GtkWidget*, GdkRectangle*, gpointer self) {
    static_cast<WebWindow*>(self)->apply_shape();
}

void WebWindow::on_composited_changed(GdkScreen*, gpointer self) {
    static_cast<WebWindow*>(self)->apply_shape();
}

void WebWindow::apply_shape() {
    GtkWidget* widget = GTK_WIDGET(m_window);
    // A compositor shows the transparent corners and the pill's shadow as they are.
    if (gdk_screen_is_composited(gtk_widget_get_screen(widget))) {
        gtk_widget_shape_combine_region(widget, nullptr);
        return;
    }
    cairo_region_t* region = pill_region(gtk_widget_get_allocated_width(widget),
                                         gtk_widget_get_allocated_height(widget));
    gtk_widget_shape_combine_region(widget, region);
    cairo_region_destroy(region);
}

// Taken the moment the window is viewable: until the window manager moves the focus here,
// keys would go to whatever had it.
gboolean WebWindow::on_map(GtkWidget*, GdkEvent*, gpointer self) {
    auto* window = static_cast<WebWindow*>(self);
    window->m_grab_tries = 0;
    if (!window->grab_keyboard() && window->m_grab_retry == 0) {
        window->m_grab_retry = g_timeout_add(10, &WebWindow::retry_grab, window);
    }
    return FALSE;
}

gboolean WebWindow::on_unmap(GtkWidget*, GdkEvent*, gpointer self) {
    static_cast<WebWindow*>(self)->release_keyboard();
    return FALSE;
}

// Another program (a menu, a held key combination) may hold the keyboard for a moment.
gboolean WebWindow::retry_grab(gpointer self) {
    auto* window = static_cast<WebWindow*>(self);
    constexpr int most = 200;  // two seconds
    if (window->grab_keyboard() || ++window->m_grab_tries >= most ||
        !gtk_widget_get_mapped(GTK_WIDGET(window->m_window))) {
        window->m_grab_retry = 0;
        return G_SOURCE_REMOVE;
    }
    return G_SOURCE_CONTINUE;
}

bool WebWindow::grab_keyboard() {
    GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(m_window));
    if (!gdk || m_grabbed) return m_grabbed;
    GdkSeat* seat = gdk_display_get_default_seat(gdk_window_get_display(gdk));
    // Owner events: keys for the program's other windows (the save dialog) still reach them.
    m_grabbed = seat && gdk_seat_grab(seat, gdk, GDK_SEAT_CAPABILITY_KEYBOARD, TRUE, nullptr,
                                      nullptr, nullptr, nullptr) == GDK_GRAB_SUCCESS;
    return m_grabbed;
}

void WebWindow::release_keyboard() {
    if (m_grab_retry) {
        g_source_remove(m_grab_retry);
        m_grab_retry = 0;
    }
    if (!m_grabbed) return;
    m_grabbed = false;
    if (GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(m_window))) {
        gdk_seat_ungrab(gdk_display_get_default_seat(gdk_window_get_display(gdk)));
    }
}

void WebWindow::set_key_filter(std::function<bool(const GdkEventKey&)> filter) {
    m_key_filter = std::move(filter);
}

gboolean WebWindow::on_key(GtkWidget*, GdkEventKey* event, gpointer self) {
    auto* window = static_cast<WebWindow*>(self);
    return window->m_key_filter && window->m_key_filter(*event) ? TRUE : FALSE;
}

// Before the view's own handler: while the backdrop is up the event waits.
gboolean WebWindow::on_early_input(GtkWidget*, GdkEvent* event, gpointer self) {
    auto* window = static_cast<WebWindow*>(self);
    if (window->m_replaying || !window->m_backdrop || !window->m_backdrop->shown()) return FALSE;
    window->m_held_input.push_back(gdk_event_copy(event));
    // Escape also goes at once: a page that never draws (its image failed) must still close.
    // Should it be lost, its copy follows; a second one on a closed overlay does nothing.
    const bool escape = (event->type == GDK_KEY_PRESS || event->type == GDK_KEY_RELEASE) &&
                        event->key.keyval == GDK_KEY_Escape;
    return escape ? FALSE : TRUE;
}

void WebWindow::replay_held_input() {
    auto held = std::move(m_held_input);
    m_held_input.clear();
    m_replaying = true;
    for (GdkEvent* event : held) {
        gtk_widget_event(GTK_WIDGET(m_view), event);
        gdk_event_free(event);
    }
    m_replaying = false;
}

void WebWindow::drop_held_input() {
    for (GdkEvent* event : m_held_input) gdk_event_free(event);
    m_held_input.clear();
}

bool WebWindow::visible() const {
    return gtk_widget_get_visible(GTK_WIDGET(m_window));
}

int WebWindow::scale() const {
    return std::max(1, gtk_widget_get_scale_factor(GTK_WIDGET(m_window)));
}

void WebWindow::move(std::int32_t x, std::int32_t y) {
    if (m_layer) {
        // Wayland places monitors in logical pixels, and the point is a monitor's place.
        if (GdkMonitor* monitor = monitor_at(gdk_display_get_default(), x, y)) {
            gtk_layer_set_monitor(m_window, monitor);
        }
        return;
    }
    const int s = scale();
    if (m_floating_layer) {
        place_corner_layer(m_window, x, y, s);
        return;
    }
    m_position = {x / s, y / s};
    gtk_window_move(m_window, m_position->first, m_position->second);
}

void WebWindow::resize(std::uint32_t width, std::uint32_t height) {
    if (m_layer) return;  // anchored to every edge: the output's size
    const int s = scale();
    apply_size(static_cast<gint>(std::max<std::uint32_t>(width / s, 1)),
               static_cast<gint>(std::max<std::uint32_t>(height / s, 1)));
}

void WebWindow::apply_size(gint width, gint height) {
    // GTK's own "not resizable" pins the window to the view's natural size, which a web view
    // reports as its last content size, so such a window could grow but never shrink. The
    // user is kept from resizing by equal minimum and maximum hints instead, which move with
    // every size the program sets.
    if (!m_resizable && !m_layer) {
        GdkGeometry hints{};
        hints.min_width = hints.max_width = width;
        hints.min_height = hints.max_height = height;
        gtk_window_set_geometry_hints(
            m_window, nullptr, &hints,
            static_cast<GdkWindowHints>(GDK_HINT_MIN_SIZE | GDK_HINT_MAX_SIZE));
    }
    // A shown window ignores a resize alone; the default size must say the same.
    gtk_window_set_default_size(m_window, width, height);
    gtk_window_resize(m_window, width, height);
    // GTK lays out a hidden window only when it shows: the page is told its new size now, so
    // the first show at a size costs no layout of the page at that size.
    if (!gtk_widget_get_visible(GTK_WIDGET(m_window))) {
        if (GtkWidget* content = gtk_bin_get_child(GTK_BIN(m_window))) {
            gtk_widget_get_preferred_size(content, nullptr, nullptr);
            GtkAllocation area{0, 0, width, height};
            gtk_widget_size_allocate(content, &area);
        }
    }
}

void WebWindow::show() {
    // GTK forgets the place of a hidden window and the window manager would choose anew.
    if (m_position && !gtk_widget_get_visible(GTK_WIDGET(m_window))) {
        gtk_window_move(m_window, m_position->first, m_position->second);
    }
    gtk_widget_show(GTK_WIDGET(m_window));
    // The map request out now, not when the loop next flushes: a backdrop is on screen then.
    gdk_display_flush(gtk_widget_get_display(GTK_WIDGET(m_window)));
}

void WebWindow::hide() {
    drop_held_input();
    release_keyboard();
    gtk_widget_hide(GTK_WIDGET(m_window));
    if (m_unmanaged) m_focus_loan.give_back(m_window);
    // A picture the page never took over would stay in the X server (33 MB at 4K) until the
    // next capture replaces it; once unmapped, letting it go shows nothing.
    if (m_backdrop) m_backdrop->drop();
}

void WebWindow::set_keep_above(bool above) {
    if (m_layer || m_floating_layer) return;  // the overlay layer is above all windows
    gtk_window_set_keep_above(m_window, above);
}

void WebWindow::set_focusable(bool focusable) {
    m_focusable = focusable;
    gtk_window_set_accept_focus(m_window, focusable ? TRUE : FALSE);
    if (!focusable) gtk_window_set_focus_on_map(m_window, FALSE);
}

std::expected<void, std::string> WebWindow::set_backdrop(const core::BgrxFrame& frame, Tint tint) {
    if (!m_backdrop) return std::unexpected("the window has no backdrop");
    drop_held_input();
    return m_backdrop->set(frame, tint);
}

void WebWindow::drop_backdrop() {
    if (!m_backdrop) return;
    const bool was_shown = m_backdrop->shown();
    resume_paint(m_paint_hold);
    m_backdrop->drop();
    if (was_shown) replay_held_input();
}

// The engine paints a page only while its view is mapped: an unmapped view keeps its place and
// its size, and its page runs on. GTK takes the focus from it, which it gets back.
unsigned WebWindow::hold_paint() {
    if (!m_paint_held) {
        m_paint_held = true;
        m_focus_after_hold = gtk_window_get_focus(m_window) == GTK_WIDGET(m_view);
        gtk_widget_set_child_visible(GTK_WIDGET(m_view), FALSE);
    }
    return ++m_paint_hold;
}

void WebWindow::resume_paint(unsigned hold) {
    if (!m_paint_held || hold != m_paint_hold) return;
    m_paint_held = false;
    gtk_widget_set_child_visible(GTK_WIDGET(m_view), TRUE);
    if (m_focus_after_hold && !gtk_window_get_focus(m_window)) {
        gtk_widget_grab_focus(GTK_WIDGET(m_view));
    }
}

void WebWindow::focus() {
    if (!m_focusable) return;
    if (m_layer) {
        // The compositor gives an exclusive layer the keyboard; the page's view takes it here.
        gtk_widget_grab_focus(GTK_WIDGET(m_view));
        return;
    }
    if (m_unmanaged) {
        // No window manager hands the focus to an unmanaged window: it takes it.
        if (gtk_widget_get_mapped(GTK_WIDGET(m_window))) m_focus_loan.take(m_window);
        gtk_widget_grab_focus(GTK_WIDGET(m_view));
        return;
    }
    GtkWidget* widget = GTK_WIDGET(m_window);
    guint32 time = GDK_CURRENT_TIME;
    if (GdkWindow* gdk = gtk_widget_get_window(widget); gdk && GDK_IS_X11_WINDOW(gdk)) {
        // A real timestamp: window managers refuse to activate on GDK_CURRENT_TIME.
        time = gdk_x11_get_server_time(gdk);
    }
    gtk_window_present_with_time(m_window, time);
    gtk_widget_grab_focus(GTK_WIDGET(m_view));
}

}  // namespace glimra::shell::gtk
