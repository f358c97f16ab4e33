// SPDX-License-Identifier: MIT
#include "clipboard_watch.hpp"

#include <X11/Xatom.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

// Watches the CLIPBOARD selection through a window on its own X connection, and reads its content
// by running xclip. A caller first takes the selection, then polls until another window owns it,
// then asks that owner for its TARGETS list, and only then fetches the data. While this window is
// the owner it holds no content, so requests that arrive during a wait are refused. Requests and
// replies share one connection and one property, so one query must finish before the next starts.
extern char** environ;

namespace glimra::bench {

// The window is never mapped; it exists to own the selection and to receive replies.
std::expected<ClipboardWatch, std::string> ClipboardWatch::open() {
    auto display = open_display();
    if (!display) return std::unexpected(display.error());
    Display* dpy = display->get();
    const Window window = XCreateSimpleWindow(dpy, DefaultRootWindow(dpy), 0, 0, 1, 1, 0, 0, 0);
    return ClipboardWatch(std::move(*display), window);
}

ClipboardWatch::ClipboardWatch(DisplayPtr display, Window window)
    : m_display(std::move(display)), m_window(window) {
    m_clipboard = XInternAtom(m_display.get(), "CLIPBOARD", False);
    m_targets = XInternAtom(m_display.get(), "TARGETS", False);
    m_property = XInternAtom(m_display.get(), "GLIMRA_BENCH_TARGETS", False);
}

ClipboardWatch::~ClipboardWatch() {
    // A defaulted move copies the window id as a plain number, so the display is tested too.
    if (m_display && m_window) XDestroyWindow(m_display.get(), m_window);
}

void ClipboardWatch::take() {
    XSetSelectionOwner(m_display.get(), m_clipboard, m_window, CurrentTime);
    // Waits until the server has handled the change, so a later owner check cannot see the state
    // before it.
    XSync(m_display.get(), False);
}

bool ClipboardWatch::owned_by_someone_else() {
    const Window owner = XGetSelectionOwner(m_display.get(), m_clipboard);
    return owner != None && owner != m_window;
}

void ClipboardWatch::refuse(const XSelectionRequestEvent& request) {
    XEvent reply{};
    reply.xselection.type = SelectionNotify;
    reply.xselection.requestor = request.requestor;
    reply.xselection.selection = request.selection;
    reply.xselection.target = request.target;
    // A property of None tells the requestor that the conversion failed, so it need not wait for
    // data.
    reply.xselection.property = None;
    reply.xselection.time = request.time;
    XSendEvent(m_display.get(), request.requestor, False, 0, &reply);
    XFlush(m_display.get());
}

bool ClipboardWatch::offers(const char* target, std::chrono::milliseconds timeout) {
    Display* dpy = m_display.get();
    XConvertSelection(dpy, m_clipboard, m_targets, m_property, m_window, CurrentTime);
    XFlush(dpy);
    const auto deadline = Clock::now() + timeout;
    while (Clock::now() < deadline) {
        if (XPending(dpy) == 0) {
            // Sleeps at most a millisecond on the socket, so the deadline is checked again soon
            // without spinning.
            pollfd fd{ConnectionNumber(dpy), POLLIN, 0};
            ::poll(&fd, 1, 1);
            continue;
        }
        XEvent event{};
        XNextEvent(dpy, &event);
        if (event.type == SelectionRequest) refuse(event.xselectionrequest);
        // A notify without a property means the owner refused or there is none; unrelated events
        // are skipped.
        if (event.type != SelectionNotify || event.xselection.property == None) {
            if (event.type == SelectionNotify) return false;
            continue;
        }
        Atom type = 0;
        int format = 0;
        unsigned long count = 0, left = 0;
        unsigned char* data = nullptr;
        // Reads up to 1024 atoms and deletes the property, leaving it clear for the next request.
        XGetWindowProperty(dpy, m_window, m_property, 0, 1024, True, XA_ATOM, &type, &format,
                           &count, &left, &data);
        const Atom wanted = XInternAtom(dpy, target, False);
        bool found = false;
        // Xlib hands over format 32 data as an array of longs, which is why it can be read as
        // Atom.
        const auto* atoms = reinterpret_cast<const Atom*>(data);
        for (unsigned long i = 0; data && format == 32 && i < count; ++i) {
            found = found || atoms[i] == wanted;
        }
        if (data) XFree(data);
        return found;
    }
    return false;
}

std::vector<unsigned char> xclip_read(const char* target) {
    int fds[2];
    if (pipe(fds) != 0) return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    std::string t = target;
    char a0[] = "xclip", a1[] = "-selection", a2[] = "clipboard", a3[] = "-t", a5[] = "-o";
    char* argv[] = {a0, a1, a2, a3, t.data(), a5, nullptr};
    pid_t pid = 0;
    const int failed = posix_spawnp(&pid, "xclip", &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent must drop its write end, or the read loop would never see the end of the data.
    close(fds[1]);
    std::vector<unsigned char> out;
    if (failed == 0) {
        unsigned char buffer[1 << 16];
        ssize_t n = 0;
        while ((n = read(fds[0], buffer, sizeof buffer)) > 0)
            out.insert(out.end(), buffer, buffer + n);
        int status = 0;
        // Waiting comes after reading, since xclip would block on a full pipe. A failed exit
        // discards partial output.
        waitpid(pid, &status, 0);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) out.clear();
    }
    close(fds[0]);
    return out;
}

}  // namespace glimra::bench
