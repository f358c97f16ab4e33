// SPDX-License-Identifier: MIT
#include "platform/wayland/wayland_platform.hpp"

#include <glib.h>

#include "platform/system_clock.hpp"
#include "platform/wayland/wayland_input.hpp"
#include "platform/wayland/wayland_outputs.hpp"
#include "platform/wayland/wayland_screen.hpp"
#include "platform/x11/x11_desktop.hpp"

namespace glimra::platform::wayland {

namespace {

class WaylandPlatformImpl final : public WaylandPlatform {
public:
    WaylandPlatformImpl(std::string grim, std::optional<SwayIpc> sway,
                        std::vector<std::string> own_variables)
        : m_screen(std::move(grim)),
          m_input(std::move(sway)),
          m_desktop(std::move(own_variables)) {}

    Platform services() override { return Platform{m_screen, m_input, m_desktop, m_clock}; }

private:
    WaylandScreen m_screen;
    WaylandInput m_input;
    x11::X11Desktop m_desktop;  // GTK's clipboard, XDG folders, notifications: no X11 in it
    SystemClock m_clock;
};

}  // namespace

std::expected<std::unique_ptr<WaylandPlatform>, std::string> WaylandPlatform::open(
    std::vector<std::string> own_variables) {
    auto compositor = read_compositor();
    if (!compositor) return std::unexpected(compositor.error());
    if (!compositor->screencopy) {
        return std::unexpected(
            "the Wayland compositor offers no screen copy (wlr-screencopy); GNOME and KDE "
            "do not, and are not supported yet");
    }
    g_autofree char* grim = g_find_program_in_path("grim");
    if (!grim) return std::unexpected("grim, which copies the screen on Wayland, is not installed");
    // sway's IPC socket is named in the environment of everything it starts.
    std::optional<SwayIpc> sway;
    g_autofree char* swaymsg = g_find_program_in_path("swaymsg");
    if (swaymsg && g_getenv("SWAYSOCK")) sway.emplace(swaymsg);
    return std::make_unique<WaylandPlatformImpl>(grim, std::move(sway), std::move(own_variables));
}

}  // namespace glimra::platform::wayland
