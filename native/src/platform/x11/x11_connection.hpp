// SPDX-License-Identifier: MIT
#pragma once
// A display connection of the platform's own, kept apart from GDK's, with X errors trapped per
// connection so a failed request (an area off the screen, a busy key) is a value, never an exit.
#include <X11/Xlib.h>

#include <cstdint>
#include <expected>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace glimra::platform::x11 {

struct XErrorRecord {
    unsigned char code = 0;     // BadMatch, BadAccess, ...
    unsigned char request = 0;  // major opcode of the failed request
    unsigned char minor = 0;
};

class X11Connection {
public:
    // `name` as for XOpenDisplay (nullptr: $DISPLAY).
    static std::expected<std::unique_ptr<X11Connection>, std::string> open(
        const char* name = nullptr);
    ~X11Connection();
    X11Connection(const X11Connection&) = delete;
    X11Connection& operator=(const X11Connection&) = delete;

    // Every use of display() happens while holding this lock: the connection serves the main
    // thread and the scroll worker alike.
    [[nodiscard]] std::unique_lock<std::mutex> lock() { return std::unique_lock(m_mutex); }
    [[nodiscard]] Display* display() const { return m_display; }
    [[nodiscard]] Window root() const { return m_root; }

    // Error trapping, under lock(): forget earlier errors, make the requests, then collect the
    // first error they caused. synced_error() first waits for the server to answer everything.
    void clear_error() { m_error.reset(); }
    [[nodiscard]] std::optional<XErrorRecord> take_error();
    [[nodiscard]] std::optional<XErrorRecord> synced_error();
    // "BadMatch (invalid parameter attributes)" and the like.
    [[nodiscard]] std::string error_text(const XErrorRecord& error);

private:
    friend struct ErrorHook;
    explicit X11Connection(Display* display);

    std::mutex m_mutex;
    Display* m_display;
    Window m_root;
    std::optional<XErrorRecord> m_error;
};

}  // namespace glimra::platform::x11
