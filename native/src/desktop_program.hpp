// SPDX-License-Identifier: MIT
#pragma once
// Where the launcher enters the desktop program, which it loads only when no copy runs.

// `desktop` is a core::DesktopKind other than Auto; `capture`: 1 to capture at once, 2 to open
// the settings page, 3 both. The exit code.
extern "C" int glimra_run_desktop(int argc, char** argv, int desktop, int capture);

// The symbol the launcher looks up.
inline constexpr const char* glimra_run_desktop_symbol = "glimra_run_desktop";

// Hears a capture's answer: its line and the bytes for standard output after it.
using glimra_answer_fn = void (*)(const char* line, const unsigned char* tail, unsigned long size,
                                  void* context);

// One `glimra capture` (its request as JSON) in a short-lived copy, while no copy runs.
extern "C" int glimra_run_capture(int argc, char** argv, int desktop, const char* request,
                                  glimra_answer_fn answer, void* context);
inline constexpr const char* glimra_run_capture_symbol = "glimra_run_capture";
