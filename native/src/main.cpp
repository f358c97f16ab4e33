// Glimra on a Linux X11 desktop: the GTK/WebKitGTK shell and the X11 platform.
#include <cstdio>
#include <string_view>
#include <vector>

#include "app/run.hpp"
#include "core/command_line.hpp"
#include "platform/x11/x11_desktop.hpp"
#include "platform/x11/x11_platform.hpp"
#include "shell/gtk/gtk_shell.hpp"

namespace {

// Answers --help, --version and refused arguments before any toolkit starts, so they work
// without a display and never reach the running copy. Returns the exit code, or -1 to run.
int answer_command_line(int argc, char** argv) {
    const std::vector<std::string_view> args(argv + (argc > 0 ? 1 : 0), argv + argc);
    const auto line = glimra::core::parse_command_line(args);
    switch (line.action) {
        case glimra::core::CommandLineAction::Help:
            std::fputs(glimra::core::help_text().c_str(), stdout);
            return std::fflush(stdout) == 0 ? 0 : 1;
        case glimra::core::CommandLineAction::Version:
            std::fputs(glimra::core::version_text().c_str(), stdout);
            return std::fflush(stdout) == 0 ? 0 : 1;
        case glimra::core::CommandLineAction::Usage:
            std::fputs(glimra::core::usage_error(line).c_str(), stderr);
            return 2;
        case glimra::core::CommandLineAction::Run:
            break;
    }
    return -1;
}

}  // namespace

int main(int argc, char** argv) {
    if (const int code = answer_command_line(argc, argv); code >= 0) {
        return code;
    }
    // The shell first: it initialises GTK, which the X11 clipboard relies on.
    auto shell = glimra::shell::gtk::make_gtk_shell(argc, argv);
    if (!shell) {
        std::fprintf(stderr, "error while building Glimra: %s\n", shell.error().c_str());
        return 1;
    }
    auto platform = glimra::platform::x11::X11Platform::open();
    if (!platform) {
        std::fprintf(stderr, "error while building Glimra: %s\n", platform.error().c_str());
        return 1;
    }
    const int code = glimra::app::run(**shell, (*platform)->services());
    // Hand the last copied image to a clipboard manager, so it outlives the program.
    glimra::platform::x11::store_clipboard_on_exit();
    // The shell goes before the platform it was serving.
    shell->reset();
    return code;
}
