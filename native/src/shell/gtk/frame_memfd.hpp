#pragma once
// A frozen frame in shared memory, for a page to take without the image scheme's trip.
#include <expected>
#include <string>

#include "core/frame.hpp"

namespace glimra::shell::gtk {

// A sealed memfd holding the frame as R,G,B,255 rows, the form a page's ImageData takes as
// it is, or the reason none can be made. The caller owns the descriptor.
std::expected<int, std::string> rgba_memfd(const core::BgrxFrame& frame);

}  // namespace glimra::shell::gtk
