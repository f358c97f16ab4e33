// Glimra on a Linux desktop: the GTK/WebKitGTK shell and the X11 or the Wayland platform.
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "app/run.hpp"
#include "core/command_line.hpp"
#include "platform/wayland/wayland_platform.hpp"
#include "platform/x11/x11_desktop.hpp"
#include "platform/x11/x11_platform.hpp"
#include "shell/gtk/gtk_shell.hpp"
#include "shell/gtk/single_instance.hpp"

namespace {

using glimra::core::CommandLine;
using glimra::core::CommandLineAction;

// Answers --help, --version and refused arguments before any toolkit starts, so they work
// without a display and never reach the running copy. Returns the exit code, or -1 to run.
int answer_command_line(const CommandLine& line) {
    switch (line.action) {
        case CommandLineAction::Help:
            std::fputs(glimra::core::help_text().c_str(), stdout);
            return std::fflush(stdout) == 0 ? 0 : 1;
        case CommandLineAction::Version:
            std::fputs(glimra::core::version_text().c_str(), stdout);
            return std::fflush(stdout) == 0 ? 0 : 1;
        case CommandLineAction::Usage:
            std::fputs(glimra::core::usage_error(line).c_str(), stderr);
            return 2;
        case CommandLineAction::Run:
            break;
    }
    return -1;
}

// The platform's services for the chosen desktop, owned here.
struct Desktop {
    std::unique_ptr<glimra::platform::x11::X11Platform> x11;
    std::unique_ptr<glimra::platform::wayland::WaylandPlatform> wayland;

    glimra::platform::Platform services() { return x11 ? x11->services() : wayland->services(); }
};

std::expected<Desktop, std::string> open_desktop(glimra::core::DesktopKind kind) {
    Desktop desktop;
    if (kind == glimra::core::DesktopKind::Wayland) {
        auto wayland = glimra::platform::wayland::WaylandPlatform::open();
        if (!wayland) return std::unexpected(wayland.error());
        desktop.wayland = std::move(*wayland);
    } else {
        auto x11 = glimra::platform::x11::X11Platform::open();
        if (!x11) return std::unexpected(x11.error());
        desktop.x11 = std::move(*x11);
    }
    return desktop;
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string_view> args(argv + (argc > 0 ? 1 : 0), argv + argc);
    const CommandLine line = glimra::core::parse_command_line(args);
    if (const int code = answer_command_line(line); code >= 0) {
        return code;
    }
    // A second start (a compositor's key binding) only pokes the running copy: before any
    // toolkit start-up, which would cost it a tenth of a second.
    if (auto told = glimra::shell::gtk::tell_running_copy(); told && *told) {
        return 0;
    }
    const char* wayland_display = std::getenv("WAYLAND_DISPLAY");
    const auto kind = glimra::core::choose_desktop(
        line.desktop, wayland_display != nullptr && *wayland_display != '\0');
    // The shell first: it initialises GTK, which the clipboard relies on.
    auto shell = glimra::shell::gtk::make_gtk_shell(argc, argv, kind);
    if (!shell) {
        std::fprintf(stderr, "error while building Glimra: %s\n", shell.error().c_str());
        return 1;
    }
    auto desktop = open_desktop(kind);
    if (!desktop) {
        std::fprintf(stderr, "error while building Glimra: %s\n", desktop.error().c_str());
        return 1;
    }
    const int code = glimra::app::run(**shell, desktop->services(), line.capture);
    // Hand the last copied image to a clipboard manager, so it outlives the program.
    glimra::platform::x11::store_clipboard_on_exit();
    // The shell goes before the platform it was serving.
    shell->reset();
    return code;
}
