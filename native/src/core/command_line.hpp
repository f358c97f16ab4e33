// SPDX-License-Identifier: MIT
#pragma once
// The program's command line: help, version, the desktop to run on, and a capture request.
#include <span>
#include <string>
#include <string_view>

#include "core/capture_request.hpp"
#include "core/version.hpp"

namespace glimra::core {

enum class CommandLineAction { Run, Help, Version, Usage, Capture };

// Which desktop to talk to; Auto decides from the session's environment.
enum class DesktopKind { Auto, X11, Wayland };

struct CommandLine {
    CommandLineAction action = CommandLineAction::Run;
    std::string offending;  // the argument refused, for Usage
    DesktopKind desktop = DesktopKind::Auto;
    // Capture at once: the running copy does (as on any second start), or this one once started.
    bool capture = false;
    // Open the settings page: the running copy does, or this one once started.
    bool settings = false;
    // `glimra capture ...`: what to capture and where it goes.
    CaptureRequest request{};
    // The usage error's own text, when it is not about one refused argument.
    std::string usage_text{};
};

// argv without the program name. "capture" first: the capture request that follows.
CommandLine parse_command_line(std::span<const std::string_view> args);

// Printed to standard output for --help: usage, what the program does, the overlay's keys.
std::string help_text();
// Printed to standard output for --version.
std::string version_text();
// One line for standard error when an argument is refused.
std::string usage_error(const CommandLine& line);

// Auto: Wayland when the session names a Wayland display, since an X server there is only the
// compositor's XWayland, whose root window shows no other client; X11 otherwise.
DesktopKind choose_desktop(DesktopKind asked, bool wayland_display_named);

}  // namespace glimra::core
