// SPDX-License-Identifier: MIT
#pragma once
// Where the launcher enters the desktop program, which it loads only when no copy runs.

// `desktop` is a core::DesktopKind other than Auto; `capture` is 0 or 1. The exit code.
extern "C" int glimra_run_desktop(int argc, char** argv, int desktop, int capture);

// The symbol the launcher looks up.
inline constexpr const char* glimra_run_desktop_symbol = "glimra_run_desktop";
