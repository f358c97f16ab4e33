// SPDX-License-Identifier: MIT
// Handing the clipboard image to a clipboard manager before the program ends, so a copy
// survives quitting. The manager is a small one of the test's own, speaking the freedesktop
// CLIPBOARD_MANAGER / SAVE_TARGETS protocol on a display connection of its own.
#include <gtest/gtest.h>
#include <poll.h>

#include <atomic>
#include <map>
#include <thread>

#include "desktop_test_support.hpp"
#include "platform/x11/x11_desktop.hpp"

// Last: Xlib's macros (None, Bool, Status) would clash with names in the headers above.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace glimra::test {
namespace {

// Plays a clipboard manager on a second thread and checks what the program hands it at exit. The
// constructor claims the CLIPBOARD_MANAGER selection, then starts a thread that waits for a
// SAVE_TARGETS request. That thread reads the list of targets, converts each one from the owner of
// CLIPBOARD, stores the bytes and answers the requestor. Once the thread runs, the display
// connection belongs to it alone until the destructor has joined it, and other threads see the
// results only through the mutex and the atomic flags.
class ClipboardManager {
public:
    ClipboardManager() : m_display(XOpenDisplay(nullptr)) {
        m_window =
            XCreateSimpleWindow(m_display, DefaultRootWindow(m_display), 0, 0, 1, 1, 0, 0, 0);
        m_manager = atom("CLIPBOARD_MANAGER");
        XSetSelectionOwner(m_display, m_manager, m_window, CurrentTime);
        // Waits until the server has handled the claim, so the selection has an owner before the
        // constructor returns and the store can find it.
        XSync(m_display, False);
        m_thread = std::thread([this] { serve(); });
    }
    ~ClipboardManager() {
        // The flag comes before the join, or serve() would never leave its loop. The display is
        // closed only after the join because the thread uses it until then.
        m_stop = true;
        m_thread.join();
        XDestroyWindow(m_display, m_window);
        XCloseDisplay(m_display);
    }
    ClipboardManager(const ClipboardManager&) = delete;
    ClipboardManager& operator=(const ClipboardManager&) = delete;

    // Targets and bytes saved, once a save request has been answered.
    std::map<std::string, std::vector<std::uint8_t>> saved() const {
        std::lock_guard lock(m_mutex);
        return m_saved;
    }
    bool answered() const { return m_answered; }

private:
    Atom atom(const char* name) const { return XInternAtom(m_display, name, False); }

    void serve() {
        while (!m_stop) {
            pollfd fd{ConnectionNumber(m_display), POLLIN, 0};
            // XPending comes first because Xlib may already hold an event in its own queue, and
            // poll on the socket would not report that one. The 20 ms limit lets an idle loop see
            // m_stop soon.
            if (XPending(m_display) == 0 && poll(&fd, 1, 20) <= 0) {
                continue;
            }
            XEvent event;
            XNextEvent(m_display, &event);
            if (event.type == SelectionRequest &&
                event.xselectionrequest.target == atom("SAVE_TARGETS")) {
                save(event.xselectionrequest);
            }
        }
    }

    // Reads the atoms that the requestor left in a property on its window, at most 1024 of them.
    // Without a property or data the list is empty, and save() then answers having stored nothing.
    std::vector<Atom> requested_targets(const XSelectionRequestEvent& request) {
        std::vector<Atom> targets;
        Atom type = None;
        int format = 0;
        unsigned long count = 0;
        unsigned long left = 0;
        unsigned char* data = nullptr;
        if (request.property != None &&
            XGetWindowProperty(m_display, request.requestor, request.property, 0, 1024, False,
                               XA_ATOM, &type, &format, &count, &left, &data) == Success &&
            data != nullptr) {
            targets.assign(reinterpret_cast<Atom*>(data), reinterpret_cast<Atom*>(data) + count);
        }
        XFree(data);
        return targets;
    }

    // Fetches one target of CLIPBOARD from its owner (small images only: no INCR).
    std::optional<std::vector<std::uint8_t>> fetch(Atom target, Time time) {
        const Atom into = atom("GLIMRA_TEST_SAVED");
        XConvertSelection(m_display, atom("CLIPBOARD"), target, into, m_window, time);
        XEvent event;
        do {
            XNextEvent(m_display, &event);
        } while (event.type != SelectionNotify);
        // None means the owner refused this target. The empty result makes save() go on to the
        // next one.
        if (event.xselection.property == None) {
            return std::nullopt;
        }
        Atom type = None;
        int format = 0;
        unsigned long count = 0;
        unsigned long left = 0;
        unsigned char* data = nullptr;
        // The length counts 32-bit units, so 1 << 20 allows 4 MiB. True deletes the property once
        // it is read in full, leaving it clear for the next target.
        XGetWindowProperty(m_display, m_window, into, 0, 1 << 20, True, AnyPropertyType, &type,
                           &format, &count, &left, &data);
        std::vector<std::uint8_t> bytes(data, data + count);
        XFree(data);
        return bytes;
    }

    void save(const XSelectionRequestEvent& request) {
        for (Atom target : requested_targets(request)) {
            if (auto bytes = fetch(target, request.time)) {
                char* name = XGetAtomName(m_display, target);
                // Taken after fetch() has returned, so saved() is never blocked while an X
                // transfer is under way.
                std::lock_guard lock(m_mutex);
                m_saved[name] = std::move(*bytes);
                XFree(name);
            }
        }
        // Before the answer: the waiting store may return the moment it arrives.
        m_answered = true;
        XEvent reply{};
        // The answer repeats the request's own fields, by which the requestor can match it. A
        // property other than None reports success.
        reply.xselection = {SelectionNotify,
                            0,
                            True,
                            m_display,
                            request.requestor,
                            request.selection,
                            request.target,
                            request.property,
                            request.time};
        // With an empty event mask the server sends the event to the client that created the
        // requestor window.
        XSendEvent(m_display, request.requestor, False, NoEventMask, &reply);
        XFlush(m_display);
    }

    Display* m_display;
    Window m_window = 0;
    Atom m_manager = 0;
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_answered{false};
    mutable std::mutex m_mutex;
    std::map<std::string, std::vector<std::uint8_t>> m_saved;
    std::thread m_thread;
};

// Has 6 * 4 * 4 = 96 bytes that wrap at 256: byte 19 is 247 and byte 20 is 260 - 256 = 4.
core::RgbaImage small_image() {
    core::RgbaImage image{6, 4, std::vector<std::uint8_t>(6 * 4 * 4)};
    for (std::size_t i = 0; i < image.pixels.size(); ++i) {
        image.pixels[i] = static_cast<std::uint8_t>(i * 13);
    }
    return image;
}

TEST(DesktopClipboardStore, TheImageGoesToTheClipboardManagerOnExit) {
    ensure_gtk();
    platform::x11::X11Desktop desktop;
    const auto image = small_image();
    const auto png = core::share_bytes({0x89, 'P', 'N', 'G', 1, 2, 3});  // served as given
    ASSERT_TRUE(desktop.set_clipboard_image(image, png).has_value());

    // Made before the store call, which needs an owner of CLIPBOARD_MANAGER to ask.
    ClipboardManager manager;
    platform::x11::store_clipboard_on_exit();  // waits for the manager's answer
    EXPECT_TRUE(manager.answered());
    const auto saved = manager.saved();
    ASSERT_TRUE(saved.contains("image/png"));
    EXPECT_EQ(saved.at("image/png"), *png);
    ASSERT_TRUE(saved.contains("image/bmp"));
    // The rows carry no padding, so the file has 122 + 96 = 218 bytes.
    EXPECT_EQ(saved.at("image/bmp").size(), 122u + image.pixels.size());
}

}  // namespace
}  // namespace glimra::test
