// SPDX-License-Identifier: MIT
#pragma once
#include <expected>
#include <memory>
#include <string>

#include "app/app.hpp"

namespace glimra::app {

// Everything before the event loop: services, state, scheme, commands, set-up hook, build.
// A null app means another copy is running and has been asked to capture.
// Resident: the one running copy, with the tray and the shortcuts. OneShot: a short-lived copy
// for one `glimra capture` while none runs; it claims nothing and shows nothing of its own.
enum class StartMode { Resident, OneShot };
std::expected<std::unique_ptr<App>, std::string> start(shell::Shell& shell,
                                                       platform::Platform platform,
                                                       StartMode mode = StartMode::Resident);

// start(), then the event loop; the process's exit code. `capture`: capture as soon as the
// loop runs (a second start captures in the running copy anyway).
int run(shell::Shell& shell, platform::Platform platform, bool capture = false,
        bool settings = false);

// A short-lived copy for one capture request (JSON): `answer` hears the answer's line and the
// bytes for standard output, then the loop ends. The exit code of the loop.
int run_request(shell::Shell& shell, platform::Platform platform, const std::string& request,
                const shell::InstanceReply& answer);

}  // namespace glimra::app
