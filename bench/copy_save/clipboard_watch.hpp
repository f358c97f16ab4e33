// SPDX-License-Identifier: MIT
#pragma once
// The CLIPBOARD selection seen from a connection of the benchmark's own: who owns it, and
// whether the owner offers a given target (a TARGETS request).
#include <X11/Xlib.h>

#include <chrono>
#include <expected>
#include <string>
#include <vector>

#include "x11kit/display.hpp"

namespace glimra::bench {

class ClipboardWatch {
public:
    static std::expected<ClipboardWatch, std::string> open();
    ClipboardWatch(ClipboardWatch&&) noexcept = default;
    ~ClipboardWatch();

    // Makes this connection the owner, so a later owner is a fresh copy.
    void take();
    [[nodiscard]] bool owned_by_someone_else();
    // True when the owner lists `target` among its TARGETS within `timeout`.
    bool offers(const char* target, std::chrono::milliseconds timeout);

private:
    ClipboardWatch(DisplayPtr display, Window window);
    void refuse(const XSelectionRequestEvent& request);

    DisplayPtr m_display;
    Window m_window = 0;
    Atom m_clipboard = 0;
    Atom m_targets = 0;
    Atom m_property = 0;
};

// Runs `xclip -selection clipboard -t TARGET -o` and returns what it printed (empty on failure).
std::vector<unsigned char> xclip_read(const char* target);

}  // namespace glimra::bench
