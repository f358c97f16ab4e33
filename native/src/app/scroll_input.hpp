// SPDX-License-Identifier: MIT
#pragma once
// How the scrolling capture drives the desktop: the modifier wait, aiming at the window under
// the area, and one scroll step by each method.
#include <cstdint>

#include "app/app.hpp"
#include "core/scroll_driver.hpp"

namespace glimra::app {

struct ScrollTarget {
    std::int32_t x = 0, y = 0;  // where the pointer rests: the area's centre on most desktops
    platform::WindowHandle child, root;
};

// Waits until the user has let go of Ctrl, Shift, Alt and Super, so that a held key does not
// turn the injected wheel into a zoom or the arrows into a selection. False when they stay down.
bool wait_for_modifiers_released(platform::Input& input, platform::Clock& clock);

// Puts the pointer on the area (a desktop rectangle) and brings the window under its centre
// to the front.
ScrollTarget aim_at(platform::Input& input, const core::Rect& area);

void scroll_step(platform::Input& input, platform::Clock& clock, const ScrollTarget& target,
                 const core::ScrollStep& step);

}  // namespace glimra::app
