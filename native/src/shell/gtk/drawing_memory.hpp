// SPDX-License-Identifier: MIT
#pragma once
// Memory the drawing library keeps after a window has gone.

namespace glimra::shell::gtk {

// Main thread. On X11, cairo draws large windows through pools of shared memory with the X
// server (128 MB each, made while a zoomed pin or a 4K page paints) and drops a pool nobody
// uses only as it makes its next shared image: one small one is made and dropped here, so the
// pools of a window that has gone are given back at once. Elsewhere it does nothing.
void give_back_drawing_memory();

}  // namespace glimra::shell::gtk
