// SPDX-License-Identifier: MIT
// Global shortcuts against a real X server: keys are typed through XTest by a client of the
// test's own, and another client plays the program that already owns a key.
// gtest and our headers first: Xlib's None and Bool macros break them.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>
#include <utility>
#include <vector>

#include "shell/gtk/global_shortcuts.hpp"

// Brings in Xlib, so after the shell's headers.
#include "platform/x11/x11_connection.hpp"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <gtk/gtk.h>

namespace glimra::shell::gtk {
namespace {

using namespace std::chrono_literals;
using platform::x11::X11Connection;
using Event = std::pair<Shortcut, ShortcutState>;

// Shortcut::None is out of reach once Xlib has defined None.
constexpr unsigned no_modifiers = 0;
// The tests type these shortcuts through the keysyms XK_Print, XK_a and XK_Escape, so a key name
// here and the keysym a test taps must be changed together.
const Shortcut print{no_modifiers, "Print"};
const Shortcut alt_shift_a{Shortcut::Alt | Shortcut::Shift, "a"};
const Shortcut escape{no_modifiers, "Escape"};

// The full event list for one press. Tests compare whole vectors with it, so a doubled press or a
// foreign event fails as surely as a lost release.
std::vector<Event> press_of(const Shortcut& s) {
    return {{s, ShortcutState::Pressed}, {s, ShortcutState::Released}};
}

// Types keys as a user would, from a connection of its own.
class Keyboard {
public:
    Keyboard() : m_connection(X11Connection::open().value()) {}
    Display* display() { return m_connection->display(); }

    // Xlib gives a single keycode even when several keys type the keysym, and 0 when none does.
    // The test of all the Print keys therefore collects its own codes and uses tap_code.
    KeyCode code(KeySym keysym) { return XKeysymToKeycode(display(), keysym); }
    void key(KeyCode code, bool down) {
        // The last argument is a delay in milliseconds. CurrentTime is 0, so the key moves at
        // once.
        XTestFakeKeyEvent(display(), code, down, CurrentTime);
        // Waits until the server has handled the key, which keeps it in order with requests made
        // on the other connections.
        XSync(display(), False);
    }
    // The modifiers must be down when the key goes down, or the server matches another grab. With
    // {Alt_L, Shift_L} and a, the order is Alt, Shift, a down, then a, Shift, Alt up.
    void tap(std::vector<KeySym> modifiers, KeySym keysym) {
        for (KeySym m : modifiers) key(code(m), true);
        key(code(keysym), true);
        key(code(keysym), false);
        for (auto m = modifiers.rbegin(); m != modifiers.rend(); ++m) key(code(*m), false);
    }
    void tap_code(KeyCode code) {
        key(code, true);
        key(code, false);
    }
    // Changes just the bits in `mask` and leaves other locks as they are. A mask of 0 therefore
    // does nothing, and switching one lock on does not switch another off.
    void lock(unsigned mask, bool on) {
        XkbLockModifiers(display(), XkbUseCoreKbd, mask, on ? mask : 0);
        XSync(display(), False);
    }

private:
    std::unique_ptr<X11Connection> m_connection;
};

// Ties three parties together: m_keys types on its own connection, m_shortcuts reports through its
// callback into m_events, and the tests run the main loop until the expected release is the newest
// event. Tests take events out through events_until_release_of, which also empties the list for
// the next step.
class ShortcutsTest : public ::testing::Test {
protected:
    // gtk_init_check reports a missing display as a failed assertion, where gtk_init would end the
    // process.
    static void SetUpTestSuite() { ASSERT_TRUE(gtk_init_check(nullptr, nullptr)); }

    // Lock state lives in the server and would outlast the test. TearDown also runs after a failed
    // ASSERT, so the next test starts with both locks off.
    void TearDown() override { m_keys.lock(LockMask | num_lock_mask(), false); }

    // Which modifier bit Num Lock uses depends on the keymap, so the server is asked. The result
    // is 0 when no modifier carries it.
    unsigned num_lock_mask() { return XkbKeysymToModifiers(m_keys.display(), XK_Num_Lock); }

    // Runs the main loop until `done`, for at most five seconds.
    bool pump_until(const std::function<bool()>& done) {
        const auto deadline = std::chrono::steady_clock::now() + 5s;
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            // FALSE keeps the iteration from blocking when nothing is pending, so control returns
            // to check `done` and the deadline. The short sleep below keeps the wait from using a
            // full core.
            while (g_main_context_iteration(nullptr, FALSE)) {
            }
            std::this_thread::sleep_for(1ms);
        }
        return true;
    }
    // The condition turns true only once the time is over. pump_until's five seconds still apply,
    // so a longer time would be cut short.
    void pump_for(std::chrono::milliseconds time) {
        const auto end = std::chrono::steady_clock::now() + time;
        pump_until([&] { return std::chrono::steady_clock::now() > end; });
    }
    // The events since the last call, once `last` has been released. Whatever was typed
    // before `last` has arrived by then: the server delivers in order.
    std::vector<Event> events_until_release_of(const Shortcut& last) {
        // Looks at the newest event alone. Unexpected events before it stay in the returned list,
        // where the caller's exact comparison finds them.
        const bool seen = pump_until([&] {
            return !m_events.empty() && m_events.back() == Event{last, ShortcutState::Released};
        });
        EXPECT_TRUE(seen) << "no release of " << last.text();
        // The list is emptied even after a timeout, so leftovers do not spill into the next check.
        return std::exchange(m_events, {});
    }

    // Whether a client of its own can grab every key typing `keysym` under every lock state.
    bool free_for_another_program(KeySym keysym) {
        auto other = X11Connection::open().value();
        // Declared after the connection, so it is released before the connection is destroyed.
        auto lock = other->lock();
        Display* d = other->display();
        int min = 0, max = 0;
        XDisplayKeycodes(d, &min, &max);
        // Drops any earlier error, so that the one read at the end can only come from the grabs
        // below.
        other->clear_error();
        for (int code = min; code <= max; ++code) {
            if (XkbKeycodeToKeysym(d, KeyCode(code), 0, 0) != keysym) continue;
            // A grab matches one exact modifier state, so each lock combination needs its own. If
            // Num Lock is Mod2 (16) and LockMask is 2, the masks are 0, 16, 2 and 18.
            for (unsigned locks :
                 {0u, num_lock_mask(), unsigned(LockMask), num_lock_mask() | LockMask}) {
                XGrabKey(d, code, locks, other->root(), False, GrabModeAsync, GrabModeAsync);
            }
        }
        // XGrabKey has no reply: a combination held by another client comes back later as an X
        // error. One check after the loop covers all the grabs, and a single refusal makes the
        // result false.
        return !other->synced_error().has_value();
    }

    // Must stay declared before m_shortcuts, whose callback writes here. Members are destroyed in
    // reverse order, so the list outlives its writer.
    std::vector<Event> m_events;
    GlobalShortcuts m_shortcuts{
        [this](const Shortcut& s, ShortcutState state) { m_events.emplace_back(s, state); }};
    Keyboard m_keys;
};

TEST_F(ShortcutsTest, EachCaptureShortcutFiresOncePerPressWhateverTheLocks) {
    ASSERT_TRUE(m_shortcuts.add(print).has_value());
    ASSERT_TRUE(m_shortcuts.add(alt_shift_a).has_value());
    // With a mask of 0 the NumLock case would repeat "none" and "both" would repeat "CapsLock",
    // and the test would pass without trying Num Lock.
    ASSERT_NE(num_lock_mask(), 0u);
    const std::pair<const char*, unsigned> locks[] = {{"none", 0},
                                                      {"NumLock", num_lock_mask()},
                                                      {"CapsLock", LockMask},
                                                      {"both", num_lock_mask() | LockMask}};
    for (auto [name, mask] : locks) {
        SCOPED_TRACE(name);
        // Switching a lock on only adds to the state. Without this reset the CapsLock round would
        // still have Num Lock on from the round before.
        m_keys.lock(LockMask | num_lock_mask(), false);
        m_keys.lock(mask, true);
        m_keys.tap({}, XK_Print);
        EXPECT_EQ(events_until_release_of(print), press_of(print));
        m_keys.tap({XK_Alt_L, XK_Shift_L}, XK_a);
        EXPECT_EQ(events_until_release_of(alt_shift_a), press_of(alt_shift_a));
    }
}

TEST_F(ShortcutsTest, EveryKeyThatTypesPrintIsGrabbed) {
    ASSERT_TRUE(m_shortcuts.add(print).has_value());
    int min = 0, max = 0, per_code = 0;
    XDisplayKeycodes(m_keys.display(), &min, &max);
    KeySym* map = XGetKeyboardMapping(m_keys.display(), KeyCode(min), max - min + 1, &per_code);
    std::vector<KeyCode> codes;
    for (int code = min; code <= max; ++code) {
        // The map holds per_code keysyms for each keycode, starting at min. With min 8 and
        // per_code 7, keycode 10 starts at index 14, its unshifted keysym.
        if (map[(code - min) * per_code] == XK_Print) codes.push_back(KeyCode(code));
    }
    XFree(map);
    ASSERT_GE(codes.size(), 2u) << "this test needs a keymap with Print on several keys";
    for (KeyCode code : codes) {
        SCOPED_TRACE(int(code));
        // Goes by keycode, since a lookup by keysym would press the same key in each round.
        m_keys.tap_code(code);
        EXPECT_EQ(events_until_release_of(print), press_of(print));
    }
}

// The server repeats a held key; a repeat must not start another capture.
TEST_F(ShortcutsTest, HoldingPrintFiresOnePress) {
    ASSERT_TRUE(m_shortcuts.add(print).has_value());
    // The repeat rate belongs to the server's core keyboard, not to this client. The destructor
    // restores it even when an ASSERT returns early.
    struct FastRepeat {
        Display* d;
        unsigned delay = 0, interval = 0;
        explicit FastRepeat(Display* display) : d(display) {
            XkbGetAutoRepeatRate(d, XkbUseCoreKbd, &delay, &interval);
            // Repeats start after 30 ms and follow every 15 ms, so the 300 ms hold below leaves
            // room for about 18 of them.
            XkbSetAutoRepeatRate(d, XkbUseCoreKbd, 30, 15);
            XSync(d, False);
        }
        ~FastRepeat() {
            XkbSetAutoRepeatRate(d, XkbUseCoreKbd, delay, interval);
            XSync(d, False);
        }
    } fast_repeat(m_keys.display());

    // That the server does repeat, seen by a plain client grabbing another key.
    {
        auto raw = X11Connection::open().value();
        Display* d = raw->display();
        const KeyCode f12 = XKeysymToKeycode(d, XK_F12);
        XGrabKey(d, f12, AnyModifier, DefaultRootWindow(d), False, GrabModeAsync, GrabModeAsync);
        XSync(d, False);
        m_keys.key(m_keys.code(XK_F12), true);
        std::this_thread::sleep_for(200ms);
        m_keys.key(m_keys.code(XK_F12), false);
        // Brings the events sent so far into the local queue, so the XPending loop counts them
        // without waiting for more.
        XSync(d, False);
        int presses = 0;
        while (XPending(d)) {
            XEvent event;
            XNextEvent(d, &event);
            presses += event.type == KeyPress;
        }
        ASSERT_GT(presses, 2) << "the server does not repeat held keys here";
    }

    m_keys.key(m_keys.code(XK_Print), true);
    // The main loop runs while the key is down, so repeats are handled during the hold and not all
    // after the release.
    pump_for(300ms);
    m_keys.key(m_keys.code(XK_Print), false);
    EXPECT_EQ(events_until_release_of(print), press_of(print));
    // A second tap proves that ignoring repeats does not leave the key blocked after its release.
    m_keys.tap({}, XK_Print);
    EXPECT_EQ(events_until_release_of(print), press_of(print));
}

TEST_F(ShortcutsTest, AKeyOwnedByAnotherProgramFailsAloneAndLeavesNoGrabBehind) {
    auto other = X11Connection::open().value();
    Display* d = other->display();
    int min = 0, max = 0;
    XDisplayKeycodes(d, &min, &max);
    for (int code = min; code <= max; ++code) {
        if (XkbKeycodeToKeysym(d, KeyCode(code), 0, 0) == XK_Print) {
            // Takes Print with no modifiers and no locks only. The combinations with Num Lock or
            // Caps Lock stay free, so the registration can win some grabs and still be refused.
            XGrabKey(d, code, 0, DefaultRootWindow(d), False, GrabModeAsync, GrabModeAsync);
        }
    }
    // The grabs must be in place before add() runs on another connection, or the two would race.
    XSync(d, False);

    auto refused = m_shortcuts.add(print);
    ASSERT_FALSE(refused.has_value());
    EXPECT_EQ(refused.error(), "the key is already grabbed by another program");
    ASSERT_TRUE(m_shortcuts.add(alt_shift_a).has_value());
    m_keys.tap({XK_Alt_L, XK_Shift_L}, XK_a);
    EXPECT_EQ(events_until_release_of(alt_shift_a), press_of(alt_shift_a));

    // The other program leaves. The refused registration must have given back what it had
    // taken before the refusal: a newcomer can grab Print under every lock state.
    other.reset();
    EXPECT_TRUE(free_for_another_program(XK_Print));

    // Adding Print again also shows that the refused attempt was not remembered, which would give
    // the "already registered" error.
    ASSERT_TRUE(m_shortcuts.add(print).has_value());
    m_keys.tap({}, XK_Print);
    EXPECT_EQ(events_until_release_of(print), press_of(print));
}

TEST_F(ShortcutsTest, RemoveHandsTheKeyBack) {
    ASSERT_TRUE(m_shortcuts.add(escape).has_value());
    ASSERT_TRUE(m_shortcuts.add(print).has_value());
    m_keys.tap({}, XK_Escape);
    EXPECT_EQ(events_until_release_of(escape), press_of(escape));

    ASSERT_TRUE(m_shortcuts.remove(escape).has_value());
    m_keys.tap({}, XK_Escape);
    // Print serves as the end marker. Events from an Escape still grabbed would arrive before it
    // and make the list differ.
    m_keys.tap({}, XK_Print);
    EXPECT_EQ(events_until_release_of(print), press_of(print));

    EXPECT_TRUE(free_for_another_program(XK_Escape));
}

TEST_F(ShortcutsTest, OnlyTheExactModifiersFire) {
    ASSERT_TRUE(m_shortcuts.add(alt_shift_a).has_value());
    ASSERT_TRUE(m_shortcuts.add(print).has_value());
    // Too few modifiers and one too many: a match on a subset or a superset of Alt+Shift would add
    // events ahead of the final Print.
    const std::vector<KeySym> near_misses[] = {
        {}, {XK_Shift_L}, {XK_Alt_L}, {XK_Control_L, XK_Alt_L, XK_Shift_L}};
    for (const auto& modifiers : near_misses) m_keys.tap(modifiers, XK_a);
    m_keys.tap({XK_Alt_L}, XK_Print);
    m_keys.tap({}, XK_Print);
    EXPECT_EQ(events_until_release_of(print), press_of(print));
}

// The error texts are compared word for word, so rewording one in the shell means changing it here
// too.
TEST_F(ShortcutsTest, RefusesWhatItCannotDo) {
    EXPECT_EQ(m_shortcuts.add({no_modifiers, "NoSuchKey"}).error(),
              "unknown key name \"NoSuchKey\"");
    ASSERT_TRUE(m_shortcuts.add(print).has_value());
    EXPECT_EQ(m_shortcuts.add(print).error(), "the shortcut is already registered");
    EXPECT_EQ(m_shortcuts.remove(escape).error(), "the shortcut is not registered");
}

}  // namespace
}  // namespace glimra::shell::gtk
