// SPDX-License-Identifier: MIT
#pragma once
#include <expected>
#include <memory>
#include <string>

#include "app/app.hpp"

namespace glimra::app {

// Everything before the event loop: services, state, scheme, commands, set-up hook, build.
// A null app means another copy is running and has been asked to capture.
std::expected<std::unique_ptr<App>, std::string> start(shell::Shell& shell,
                                                       platform::Platform platform);

// start(), then the event loop; the process's exit code. `capture`: capture as soon as the
// loop runs (a second start captures in the running copy anyway).
int run(shell::Shell& shell, platform::Platform platform, bool capture = false);

}  // namespace glimra::app
