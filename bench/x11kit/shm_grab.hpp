#pragma once
// The bare server-side cost of a whole-screen XShmGetImage, to tell it from the pixel
// conversion that follows it in a grab.
#include <X11/Xlib.h>

#include <optional>
#include <vector>

namespace glimra::bench {

// `runs` timings in milliseconds, after one untimed call; nothing when XShm is not usable.
std::optional<std::vector<double>> time_shm_get_image(Display* display, int runs);

}  // namespace glimra::bench
