// SPDX-License-Identifier: MIT
#pragma once
// What the web engine and GTK are told through the environment. Nothing in the program draws
// with GL: the pages are painted without compositing. Yet GTK (choosing its visuals when it
// opens the display) and WebKitGTK (asking EGL for the GPU of the display, and whether
// composited frames could travel as DMA-BUFs) each start a GL driver in the program, which at
// 4K cost about 13 MB of private memory there (Mesa's relocated LLVM above all) besides the
// driver's shared pages. The web processes inherit the program's environment, so they get the
// same, and with it how their C library's allocator gives large blocks back.
#include <string>
#include <vector>

namespace glimra::shell::gtk {

struct EnvironmentVariable {
    std::string name;
    std::string value;
};

// The table, with the GPU render node found under `dri_dir` (none: one that cannot be opened,
// which WebKitGTK takes as no GPU, as it does when EGL finds only a software renderer). On
// Wayland WebKitGTK still finds the GPU itself: given the node instead, the scrolling capture's
// preview window on sway showed no image.
std::vector<EnvironmentVariable> engine_environment(bool wayland,
                                                    const std::string& dri_dir = "/dev/dri");

// Sets each of the table's variables that the user has not set; returns the names it set,
// which the user's own programs started from here must not inherit. Before GTK starts and
// before any thread.
std::vector<std::string> set_engine_environment(bool wayland);

}  // namespace glimra::shell::gtk
