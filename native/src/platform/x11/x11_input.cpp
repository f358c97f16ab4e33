// SPDX-License-Identifier: MIT
#include "platform/x11/x11_input.hpp"

#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <algorithm>
#include <array>
#include <cstdlib>

namespace glimra::platform::x11 {

namespace {

// Reads and simulates pointer, wheel and key input, and finds, measures and raises windows, all
// over the shared X11Connection. Each X11Input method holds the connection's lock for its whole
// run; that mutex is not recursive, so these methods must not call one another. Simulated input
// goes through XTest, except for set_cursor, which warps the pointer, and post_wheel, which sends
// events to one window. Methods that work on particular windows clear the recorded error first and
// sync at the end, so a window that vanishes meanwhile does not leave its error to a later call.
constexpr unsigned wheel_up_button = 4;
constexpr unsigned wheel_down_button = 5;

// X reports the wheel as button clicks. Positive notches scroll down: 3 means button 5 three
// times, -2 means button 4 twice. Zero also yields button 4, but the callers then send nothing.
unsigned wheel_button(std::int32_t notches) {
    return notches > 0 ? wheel_down_button : wheel_up_button;
}

// Removes one entry only, so a code recorded twice stays recorded once; an absent code changes
// nothing.
void forget(std::vector<unsigned>& held, unsigned code) {
    if (auto it = std::find(held.begin(), held.end(), code); it != held.end()) held.erase(it);
}

// Asks for zero bytes of the value, since the type alone answers: it is None when the window lacks
// the property.
bool has_property(Display* display, Window window, Atom property) {
    Atom type = None;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    int status = XGetWindowProperty(display, window, property, 0, 0, False, AnyPropertyType, &type,
                                    &format, &items, &after, &data);
    // Xlib may hand back an allocation even for an empty read.
    if (data) XFree(data);
    return status == Success && type != None;
}

// Whether the window manager says it honours _NET_ACTIVE_WINDOW.
bool supports_active_window(Display* display, Window root) {
    Atom supported = XInternAtom(display, "_NET_SUPPORTED", False);
    Atom active = XInternAtom(display, "_NET_ACTIVE_WINDOW", False);
    Atom type = None;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    bool found = false;
    // The length is in 32-bit units, so this reads up to 4096 atoms.
    if (XGetWindowProperty(display, root, supported, 0, 4096, False, XA_ATOM, &type, &format,
                           &items, &after, &data) == Success &&
        data && format == 32) {
        // Xlib delivers format 32 items as longs, which is the size of Atom, also where long has
        // 64 bits.
        auto* atoms = reinterpret_cast<Atom*>(data);
        found = std::find(atoms, atoms + items, active) != atoms + items;
    }
    if (data) XFree(data);
    return found;
}

// Takes root coordinates and adds the window's own: for a window at (100, 50), the point (130, 90)
// becomes (30, 40). The event type and the state are left at zero for the caller to set.
XButtonEvent wheel_event(Display* display, Window root, Window window, int x, int y,
                         unsigned button) {
    XButtonEvent event{};
    event.display = display;
    event.window = window;
    event.root = root;
    event.subwindow = None;
    event.time = CurrentTime;
    event.x_root = x;
    event.y_root = y;
    Window child = None;
    XTranslateCoordinates(display, root, window, x, y, &event.x, &event.y, &child);
    event.same_screen = True;
    event.button = button;
    return event;
}

}  // namespace

std::expected<std::pair<double, double>, std::string> X11Input::cursor_position() {
    auto lock = m_connection.lock();
    Window root = 0, child = 0;
    int root_x = 0, root_y = 0, window_x = 0, window_y = 0;
    unsigned mask = 0;
    // Returns False when the pointer is not on the root's screen, and the coordinates would then
    // mean nothing.
    if (!XQueryPointer(m_connection.display(), m_connection.root(), &root, &child, &root_x, &root_y,
                       &window_x, &window_y, &mask)) {
        return std::unexpected("the pointer is on another X screen");
    }
    // Root coordinates are physical pixels already.
    return std::pair{static_cast<double>(root_x), static_cast<double>(root_y)};
}

void X11Input::set_cursor(std::int32_t x, std::int32_t y) {
    auto lock = m_connection.lock();
    // With no source window the move is unconditional, and with the root as destination x and y
    // are absolute.
    XWarpPointer(m_connection.display(), None, m_connection.root(), 0, 0, 0, 0, x, y);
    // Xlib buffers requests; without the flush the pointer might not move until some later call.
    XFlush(m_connection.display());
}

// Unlike the warp in set_cursor, this enters the server as simulated device motion.
void X11Input::move_pointer(std::int32_t x, std::int32_t y) {
    auto lock = m_connection.lock();
    Display* display = m_connection.display();
    XTestFakeMotionEvent(display, DefaultScreen(display), x, y, CurrentTime);
    XFlush(display);
}

void X11Input::wheel(std::int32_t notches) {
    auto lock = m_connection.lock();
    Display* display = m_connection.display();
    unsigned button = wheel_button(notches);
    // Counted in 64 bits because the absolute value of the lowest 32-bit number, 2147483648, does
    // not fit in 32.
    for (std::int64_t i = 0; i < std::abs(static_cast<std::int64_t>(notches)); ++i) {
        XTestFakeButtonEvent(display, button, True, CurrentTime);
        // A button is on the list from its press until its release has been sent; release_held
        // relies on this.
        m_held_buttons.push_back(button);
        XTestFakeButtonEvent(display, button, False, CurrentTime);
        forget(m_held_buttons, button);
    }
    XFlush(display);
}

void X11Input::post_wheel(WindowHandle window, std::int32_t x, std::int32_t y,
                          std::int32_t notches) {
    // An empty handle or zero notches returns before the lock is taken, so it costs no trip to the
    // server.
    if (!window || notches == 0) return;
    auto lock = m_connection.lock();
    Display* display = m_connection.display();
    auto target = static_cast<Window>(window.id);
    unsigned button = wheel_button(notches);
    // Mask 0 delivers to the window's own client; GTK 3 ignores a button-mask send.
    m_connection.clear_error();
    for (std::int64_t i = 0; i < std::abs(static_cast<std::int64_t>(notches)); ++i) {
        XEvent press{};
        press.xbutton = wheel_event(display, m_connection.root(), target, x, y, button);
        // Must follow the assignment above: the type shares its storage in the union with xbutton,
        // whose own type is zero.
        press.type = ButtonPress;
        XSendEvent(display, target, True, 0, &press);
        // Copied so that the release carries the same window, position and button as the press.
        XEvent release = press;
        release.type = ButtonRelease;
        // The state describes the moment just before the event, when the button was still down.
        release.xbutton.state = button == wheel_down_button ? Button5Mask : Button4Mask;
        XSendEvent(display, target, True, 0, &release);
    }
    (void)m_connection.synced_error();  // a window gone meanwhile is BadWindow: ignored
}

void X11Input::click_key(ArrowKey key) {
    auto lock = m_connection.lock();
    Display* display = m_connection.display();
    unsigned code = XKeysymToKeycode(display, key == ArrowKey::Down ? XK_Down : XK_Up);
    // Keycode 0 means that the current keyboard mapping has no key for this symbol, so there is
    // nothing to press.
    if (code == 0) return;
    XTestFakeKeyEvent(display, code, True, CurrentTime);
    m_held_keys.push_back(code);
    XTestFakeKeyEvent(display, code, False, CurrentTime);
    forget(m_held_keys, code);
    XFlush(display);
}

// Asks the server for the keys that are down at this moment, whichever window has the focus, and
// looks for a listed symbol among them.
bool X11Input::modifiers_held() {
    static constexpr std::array modifiers{XK_Control_L, XK_Control_R, XK_Shift_L, XK_Shift_R,
                                          XK_Alt_L,     XK_Alt_R,     XK_Meta_L,  XK_Meta_R,
                                          XK_Super_L,   XK_Super_R};
    auto lock = m_connection.lock();
    Display* display = m_connection.display();
    // One bit per keycode: 32 bytes hold 256 of them.
    std::array<char, 32> keys{};
    XQueryKeymap(display, keys.data());
    // X keycodes start at 8. Code 37, for example, is bit 5 of byte 4.
    for (unsigned code = 8; code < 256; ++code) {
        if (!(keys[code / 8] & (1 << (code % 8)))) continue;
        // Group 0, level 0 is the key's plain symbol, so a held Shift does not change what the
        // lookup finds.
        KeySym sym = XkbKeycodeToKeysym(display, static_cast<KeyCode>(code), 0, 0);
        if (std::find(modifiers.begin(), modifiers.end(), sym) != modifiers.end()) return true;
    }
    return false;
}

// Walks down from the root, each step asking which child of the current window contains the point.
// Where no window covers the point, the result is the root itself.
WindowHandle X11Input::window_at(std::int32_t x, std::int32_t y) {
    auto lock = m_connection.lock();
    Display* display = m_connection.display();
    Window root = m_connection.root();
    Window deepest = root;
    m_connection.clear_error();
    // XQueryPointer stops at the frame; descending reaches the window that draws the point.
    for (int depth = 0; depth < 64; ++depth) {
        Window child = None;
        int wx = 0, wy = 0;
        // The point is given in root coordinates at each level, so no offsets have to be added up.
        if (!XTranslateCoordinates(display, root, deepest, x, y, &wx, &wy, &child) ||
            child == None) {
            break;
        }
        deepest = child;
    }
    (void)m_connection.synced_error();  // a window destroyed during the walk ends it there
    return WindowHandle{deepest};
}

// Gives the window's area in root coordinates without its border, and nothing for a window that is
// gone or not showing.
std::optional<core::Rect> X11Input::window_rect(WindowHandle window) {
    if (!window) return std::nullopt;
    auto lock = m_connection.lock();
    Display* display = m_connection.display();
    const auto id = static_cast<Window>(window.id);
    // The hook keeps only the first error, so one left over from an earlier call would make this
    // window look gone.
    m_connection.clear_error();
    XWindowAttributes attributes{};
    Window child = None;
    int x = 0, y = 0;
    const bool answered =
        XGetWindowAttributes(display, id, &attributes) != 0 &&
        XTranslateCoordinates(display, id, m_connection.root(), 0, 0, &x, &y, &child) != 0;
    // A window gone meanwhile is an error, not a rectangle.
    if (m_connection.synced_error() || !answered || attributes.map_state != IsViewable ||
        attributes.width <= 0 || attributes.height <= 0) {
        return std::nullopt;
    }
    return core::Rect{x, y, static_cast<std::uint32_t>(attributes.width),
                      static_cast<std::uint32_t>(attributes.height)};
}

// Climbs from the window towards the root and stops at the first one with WM_STATE, which window
// managers set on a program's own top-level window and not on the frame around it. Reaching the
// root without finding it gives an empty handle.
WindowHandle X11Input::top_level(WindowHandle window) {
    if (!window) return {};
    auto lock = m_connection.lock();
    Display* display = m_connection.display();
    Atom wm_state = XInternAtom(display, "WM_STATE", False);
    Window current = static_cast<Window>(window.id);
    WindowHandle found{};
    m_connection.clear_error();
    while (current != None && current != m_connection.root()) {
        if (has_property(display, current, wm_state)) {
            found = WindowHandle{current};
            break;
        }
        Window root = None, parent = None;
        Window* children = nullptr;
        unsigned count = 0;
        // Fails when the window has been destroyed, which ends the climb with an empty result.
        if (!XQueryTree(display, current, &root, &parent, &children, &count)) break;
        // Only the parent is wanted, but the list of children is allocated with it and has to be
        // freed.
        if (children) XFree(children);
        current = parent;
    }
    (void)m_connection.synced_error();
    return found;
}

// Asks the window manager when it announces support for this, and otherwise raises and focuses the
// window directly. There is no result to check: a refusal goes unnoticed.
void X11Input::bring_to_front(WindowHandle window) {
    if (!window) return;
    auto lock = m_connection.lock();
    Display* display = m_connection.display();
    Window root = m_connection.root();
    auto target = static_cast<Window>(window.id);
    m_connection.clear_error();
    if (supports_active_window(display, root)) {
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.window = target;
        event.xclient.message_type = XInternAtom(display, "_NET_ACTIVE_WINDOW", False);
        event.xclient.format = 32;
        event.xclient.data.l[0] = 2;  // source: a pager, which window managers obey
        event.xclient.data.l[1] = CurrentTime;
        // Sent to the root with these masks because the window manager listens there; the window
        // to activate is named inside the message.
        XSendEvent(display, root, False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
    } else {
        XRaiseWindow(display, target);
        // Focusing a window that is not viewable is an X error; the sync below collects and drops
        // it.
        XSetInputFocus(display, target, RevertToParent, CurrentTime);
    }
    (void)m_connection.synced_error();
}

// Sends a release for what is still on the held lists and then empties them, so a second call
// releases nothing more.
void X11Input::release_held() {
    auto lock = m_connection.lock();
    Display* display = m_connection.display();
    for (unsigned code : m_held_keys) XTestFakeKeyEvent(display, code, False, CurrentTime);
    for (unsigned button : m_held_buttons) {
        XTestFakeButtonEvent(display, button, False, CurrentTime);
    }
    m_held_keys.clear();
    m_held_buttons.clear();
    XFlush(display);
}

}  // namespace glimra::platform::x11
