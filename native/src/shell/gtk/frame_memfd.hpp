// SPDX-License-Identifier: MIT
#pragma once
// A frozen frame in shared memory, for a page to take without the image scheme's trip.
#include <expected>
#include <string>

#include "core/frame.hpp"

namespace glimra::shell::gtk {

// A sealed memfd holding the frame's B,G,R,X rows as they are (the web process turns them
// into the page's RGBA in the one copy it makes anyway), or the reason none can be made.
// The caller owns the descriptor.
std::expected<int, std::string> frame_memfd(const core::BgrxFrame& frame);

}  // namespace glimra::shell::gtk
