// SPDX-License-Identifier: MIT
// Passive key grabs on the root window of GDK's own connection; the events come back through
// a GDK filter on that root, on the main thread. While a window of ours holds the keyboard
// the presses come to that window instead, which hands them to take_window_key.
#include "shell/gtk/global_shortcuts.hpp"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>
#include <gdk/gdkx.h>

#include <algorithm>
#include <vector>

namespace glimra::shell::gtk {

namespace {

struct KeysymsFree {
    void operator()(KeySym* keysyms) const { XFree(keysyms); }
};

// Every keycode that produces `keysym` unshifted (Xvfb, for one, puts Print on two keys).
// Only when no key has it unshifted do shifted positions count, so that grabbing "a" never
// takes a key that merely types "a" with AltGr.
std::vector<KeyCode> keycodes_for(Display* display, KeySym keysym) {
    int min = 0, max = 0, per_code = 0;
    XDisplayKeycodes(display, &min, &max);
    std::unique_ptr<KeySym, KeysymsFree> map(
        XGetKeyboardMapping(display, static_cast<KeyCode>(min), max - min + 1, &per_code));
    std::vector<KeyCode> unshifted, anywhere;
    for (int code = min; map && code <= max; ++code) {
        const KeySym* row = map.get() + std::ptrdiff_t(code - min) * per_code;
        if (per_code > 0 && row[0] == keysym) unshifted.push_back(static_cast<KeyCode>(code));
        if (std::find(row, row + per_code, keysym) != row + per_code) {
            anywhere.push_back(static_cast<KeyCode>(code));
        }
    }
    return unshifted.empty() ? anywhere : unshifted;
}

// Which of Mod1..Mod5 the keyboard map gives to Alt, Super and NumLock right now.
struct ModifierMasks {
    unsigned alt = Mod1Mask;
    unsigned super = Mod4Mask;
    unsigned num_lock = 0;
};

ModifierMasks read_masks(Display* display) {
    ModifierMasks masks;
    if (unsigned alt = XkbKeysymToModifiers(display, XK_Alt_L)) masks.alt = alt;
    if (unsigned super = XkbKeysymToModifiers(display, XK_Super_L)) masks.super = super;
    masks.num_lock = XkbKeysymToModifiers(display, XK_Num_Lock);
    return masks;
}

unsigned x_modifiers(unsigned modifiers, const ModifierMasks& masks) {
    unsigned out = 0;
    if (modifiers & Shortcut::Shift) out |= ShiftMask;
    if (modifiers & Shortcut::Ctrl) out |= ControlMask;
    if (modifiers & Shortcut::Alt) out |= masks.alt;
    if (modifiers & Shortcut::Super) out |= masks.super;
    return out;
}

}  // namespace

struct GlobalShortcuts::Impl {
    struct Registration {
        Shortcut shortcut;
        unsigned modifiers = 0;  // as X masks
        unsigned relevant = 0;   // the masks that must match; locks are ignored
        std::vector<KeyCode> keycodes;
        std::vector<unsigned> lock_variants;  // grabbed with each, so NumLock/CapsLock don't matter
        bool held = false;
        KeyCode held_keycode = 0;
    };

    Handler handler;
    GdkDisplay* gdk_display = nullptr;
    Display* display = nullptr;
    Window root = 0;
    std::vector<Registration> registrations;
    // Without detectable autorepeat a held key sends release/press pairs with one time stamp.
    Time last_release_time = 0;
    KeyCode last_release_keycode = 0;

    static GdkFilterReturn filter(GdkXEvent* xevent, GdkEvent*, gpointer data) {
        const auto* event = static_cast<const XEvent*>(xevent);
        auto* self = static_cast<Impl*>(data);
        if (event->type == KeyPress && event->xkey.window == self->root) {
            return self->on_press(event->xkey);
        }
        if (event->type == KeyRelease && event->xkey.window == self->root) {
            return self->on_release(event->xkey);
        }
        return GDK_FILTER_CONTINUE;
    }

    // One Pressed per physical press: a held key repeats its press, and every repeat after
    // the first would start another capture.
    GdkFilterReturn on_press(const XKeyEvent& key) {
        for (Registration& r : registrations) {
            if ((key.state & r.relevant) != r.modifiers ||
                std::find(r.keycodes.begin(), r.keycodes.end(), key.keycode) == r.keycodes.end()) {
                continue;
            }
            const bool repeat =
                r.held || (key.time == last_release_time && key.keycode == last_release_keycode);
            r.held = true;
            r.held_keycode = static_cast<KeyCode>(key.keycode);
            if (!repeat) {
                const Shortcut shortcut = r.shortcut;  // the handler may remove it
                handler(shortcut, ShortcutState::Pressed);
            }
            return GDK_FILTER_REMOVE;
        }
        return GDK_FILTER_CONTINUE;
    }

    // Matched by key alone: the modifiers may already be up when the key comes up.
    GdkFilterReturn on_release(const XKeyEvent& key) {
        for (Registration& r : registrations) {
            if (!r.held || r.held_keycode != key.keycode) continue;
            r.held = false;
            last_release_time = key.time;
            last_release_keycode = static_cast<KeyCode>(key.keycode);
            const Shortcut shortcut = r.shortcut;
            handler(shortcut, ShortcutState::Released);
            return GDK_FILTER_REMOVE;
        }
        return GDK_FILTER_CONTINUE;
    }

    std::expected<void, std::string> grab(const Registration& r) {
        gdk_x11_display_error_trap_push(gdk_display);
        for (KeyCode code : r.keycodes) {
            for (unsigned locks : r.lock_variants) {
                XGrabKey(display, code, r.modifiers | locks, root, False, GrabModeAsync,
                         GrabModeAsync);
            }
        }
        const int error = gdk_x11_display_error_trap_pop(gdk_display);
        if (error == 0) return {};
        // Some combinations may have been taken before the refusal; give them back.
        ungrab(r);
        if (error == BadAccess)
            return std::unexpected("the key is already grabbed by another program");
        char text[256] = {};
        XGetErrorText(display, error, text, sizeof text);
        return std::unexpected(std::string("the X server refused the key grab: ") + text);
    }

    // Releases only this client's grabs; another program's stay untouched.
    void ungrab(const Registration& r) {
        gdk_x11_display_error_trap_push(gdk_display);
        for (KeyCode code : r.keycodes) {
            for (unsigned locks : r.lock_variants) {
                XUngrabKey(display, code, r.modifiers | locks, root);
            }
        }
        gdk_x11_display_error_trap_pop_ignored(gdk_display);
    }

    std::vector<Registration>::iterator find(const Shortcut& shortcut) {
        return std::find_if(registrations.begin(), registrations.end(),
                            [&](const Registration& r) { return r.shortcut == shortcut; });
    }
};

GlobalShortcuts::GlobalShortcuts(Handler handler) : m_impl(std::make_unique<Impl>()) {
    m_impl->handler = std::move(handler);
    GdkDisplay* gdk_display = gdk_display_get_default();
    if (!gdk_display || !GDK_IS_X11_DISPLAY(gdk_display)) return;
    m_impl->gdk_display = gdk_display;
    m_impl->display = GDK_DISPLAY_XDISPLAY(gdk_display);
    m_impl->root = DefaultRootWindow(m_impl->display);
    gdk_window_add_filter(gdk_get_default_root_window(), &Impl::filter, m_impl.get());
    // A held key then repeats presses only, with no releases in between.
    Bool supported = False;
    XkbSetDetectableAutoRepeat(m_impl->display, True, &supported);
}

GlobalShortcuts::~GlobalShortcuts() {
    if (!m_impl->display) return;
    for (const auto& r : m_impl->registrations) m_impl->ungrab(r);
    gdk_window_remove_filter(gdk_get_default_root_window(), &Impl::filter, m_impl.get());
    XFlush(m_impl->display);
}

std::expected<void, std::string> GlobalShortcuts::add(const Shortcut& shortcut) {
    Impl& impl = *m_impl;
    if (!impl.display) return std::unexpected("global shortcuts need an X11 display");
    if (impl.find(shortcut) != impl.registrations.end()) {
        return std::unexpected("the shortcut is already registered");
    }
    const KeySym keysym = XStringToKeysym(shortcut.key.c_str());
    if (keysym == NoSymbol) return std::unexpected("unknown key name \"" + shortcut.key + "\"");
    Impl::Registration r;
    r.shortcut = shortcut;
    r.keycodes = keycodes_for(impl.display, keysym);
    if (r.keycodes.empty()) {
        return std::unexpected("no key on this keyboard types \"" + shortcut.key + "\"");
    }
    const ModifierMasks masks = read_masks(impl.display);
    r.modifiers = x_modifiers(shortcut.modifiers, masks);
    r.relevant = ShiftMask | ControlMask | masks.alt | masks.super;
    r.lock_variants = {0, LockMask};
    if (masks.num_lock) r.lock_variants = {0, masks.num_lock, LockMask, masks.num_lock | LockMask};
    if (auto grabbed = impl.grab(r); !grabbed) return std::unexpected(grabbed.error());
    impl.registrations.push_back(std::move(r));
    return {};
}

bool GlobalShortcuts::take_window_key(unsigned keycode, unsigned state, unsigned long time,
                                      bool press) {
    if (!m_impl->display) return false;
    XKeyEvent key{};
    key.keycode = keycode;
    key.state = state;
    key.time = time;
    const GdkFilterReturn taken = press ? m_impl->on_press(key) : m_impl->on_release(key);
    return taken == GDK_FILTER_REMOVE;
}

std::expected<void, std::string> GlobalShortcuts::remove(const Shortcut& shortcut) {
    Impl& impl = *m_impl;
    auto it = impl.find(shortcut);
    if (it == impl.registrations.end()) return std::unexpected("the shortcut is not registered");
    impl.ungrab(*it);
    impl.registrations.erase(it);
    XFlush(impl.display);
    return {};
}

}  // namespace glimra::shell::gtk
