// SPDX-License-Identifier: MIT
#include "platform/wayland/wayland_platform.hpp"

#include <glib.h>

#include "platform/system_clock.hpp"
#include "platform/wayland/kwin_fake_input.hpp"
#include "platform/wayland/kwin_screenshot.hpp"
#include "platform/wayland/wayland_input.hpp"
#include "platform/wayland/wayland_outputs.hpp"
#include "platform/wayland/wayland_screen.hpp"
#include "platform/x11/x11_desktop.hpp"

namespace glimra::platform::wayland {

namespace {

// Probes the running desktop, chooses one way to copy the screen and one to drive the pointer, and
// bundles them with the desktop services and a clock. WaylandPlatform::open does the choosing and
// this class owns the result. A missing screen copy makes open fail, while a missing pointer
// driver only costs the scrolling capture. The text from ways() is put together once, at opening.
class WaylandPlatformImpl final : public WaylandPlatform {
public:
    WaylandPlatformImpl(std::unique_ptr<ScreenCopy> copy, bool wlroots, WaylandInput::Driver driver,
                        std::vector<std::string> own_variables, std::string ways)
        : m_ways(std::move(ways)),
          m_screen(std::move(copy)),
          m_input(std::move(driver)),
          m_desktop(std::move(own_variables)) {
        // wlroots hands the clipboard to any client; KWin and Mutter to the focused one.
        m_desktop.set_clipboard_needs_focus(!wlroots);
    }

    Platform services() override { return Platform{m_screen, m_input, m_desktop, m_clock}; }
    std::string ways() const override { return m_ways; }

private:
    std::string m_ways;
    WaylandScreen m_screen;
    WaylandInput m_input;
    x11::X11Desktop m_desktop;  // GTK's clipboard, XDG folders, notifications: no X11 in it
    SystemClock m_clock;
};

}  // namespace

// Must run on the GTK main thread: the WaylandInput built here remembers the constructing thread
// and locates the pointer on no other.
std::expected<std::unique_ptr<WaylandPlatform>, std::string> WaylandPlatform::open(
    std::vector<std::string> own_variables) {
    auto compositor = read_compositor();
    if (!compositor) return std::unexpected(compositor.error());
    // The ways are those the desktop answers to, whatever it calls itself.
    std::unique_ptr<ScreenCopy> copy;
    std::string copy_way;
    // A compositor with wlr-screencopy is served through grim or not at all; KWin is asked only
    // when the protocol is absent.
    if (compositor->screencopy) {
        g_autofree char* grim = g_find_program_in_path("grim");
        if (!grim) {
            return std::unexpected("grim, which copies the screen on Wayland, is not installed");
        }
        copy = grim_copy(grim);
        copy_way = "wlr-screencopy (grim)";
    } else {
        auto kwin = open_kwin_screenshot();
        // Three outcomes: a copy, a refusal with KWin's reason, or neither when KWin is not on the
        // bus. The refusal gets its own message because installing the program can cure it.
        if (!kwin.copy && !kwin.refused.empty()) {
            return std::unexpected(
                "KWin refuses Glimra its screenshots (" + kwin.refused +
                "): it serves only a program installed with its desktop file, which names the "
                "binary. Install Glimra (cmake --install, or the package) and start that "
                "binary, or start with --x11");
        }
        if (!kwin.copy) {
            return std::unexpected(
                "the Wayland compositor offers no screen copy Glimra can use (wlr-screencopy or "
                "KWin's ScreenShot2); start with --x11, or log in to an X11 session");
        }
        copy = std::move(kwin.copy);
        copy_way = "KWin's ScreenShot2";
    }
    // sway's IPC socket is named in the environment of everything it starts.
    WaylandInput::Driver driver;
    // Stays as it is when neither driver opens. That is no error here; cannot_scroll reports it
    // later.
    std::string input_way = "none (no scrolling capture)";
    g_autofree char* swaymsg = g_find_program_in_path("swaymsg");
    // Finding swaymsg is not enough, as it may be installed while another compositor runs;
    // SWAYSOCK points to a sway session. Otherwise KWin's fake input is tried, and its error is
    // dropped.
    if (swaymsg && g_getenv("SWAYSOCK")) {
        driver.sway.emplace(swaymsg);
        input_way = "sway's IPC";
    } else if (auto fake = KWinFakeInput::open("Glimra",
                                               "The scrolling capture scrolls the "
                                               "window under the area")) {
        driver.fake_input = std::move(*fake);
        input_way = "KWin's fake input";
    }
    // The screencopy flag is passed as wlroots, so the clipboard needs focus exactly when the
    // protocol is absent. On sway the text reads "screen copy through wlr-screencopy (grim);
    // pointer and wheel through sway's IPC".
    return std::make_unique<WaylandPlatformImpl>(
        std::move(copy), compositor->screencopy, std::move(driver), std::move(own_variables),
        "screen copy through " + copy_way + "; pointer and wheel through " + input_way);
}

}  // namespace glimra::platform::wayland
