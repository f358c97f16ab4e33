// SPDX-License-Identifier: MIT
#pragma once
// The one-line key hint of the first capture ever, remembered by a flag file.
#include "platform/platform.hpp"

namespace glimra::app {

// True once: when the flag file in the per-user state folder's "Glimra" folder is written now.
// Without a state folder, or where the flag cannot be written, never: a hint that could not be
// remembered would come back on every capture.
bool take_key_hint(platform::Desktop& desktop);

}  // namespace glimra::app
