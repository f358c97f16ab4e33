// SPDX-License-Identifier: MIT
#include "app/scroll_input.hpp"

#include <cstdlib>

namespace glimra::app {

using namespace core::scroll_timing;

// Sends the input of a scrolling capture through the platform's Input. The engine first waits
// here, polling until no modifier is held or modifier_give_up has passed; aim_at() then builds the
// ScrollTarget that each scroll_step() reuses.
bool wait_for_modifiers_released(platform::Input& input, platform::Clock& clock) {
    clock.sleep_for(modifier_settle);
    const auto start = clock.now();
    for (;;) {
        if (!input.modifiers_held()) return true;
        if (clock.now() - start > modifier_give_up) return false;
        clock.sleep_for(modifier_poll);
    }
}

ScrollTarget aim_at(platform::Input& input, const core::Rect& area) {
    const auto [x, y] = input.scroll_point(area);
    ScrollTarget target{x, y, {}, {}};
    input.set_cursor(x, y);
    // The window is looked up at the area's exact centre, though scroll_point() may have put the
    // pointer elsewhere.
    target.child =
        input.window_at(static_cast<std::int32_t>(area.x + std::int64_t{area.width} / 2),
                        static_cast<std::int32_t>(area.y + std::int64_t{area.height} / 2));
    if (target.child) target.root = input.top_level(target.child);
    if (target.child && target.root) input.bring_to_front(target.root);
    return target;
}

void scroll_step(platform::Input& input, platform::Clock& clock, const ScrollTarget& target,
                 const core::ScrollStep& step) {
    switch (step.method) {
        case core::ScrollMethod::Wheel:
            // Repeated for each step, since the user may have moved the pointer in between.
            input.move_pointer(target.x, target.y);
            input.wheel(step.units);
            return;
        case core::ScrollMethod::PostedWheel:
            if (target.child) input.post_wheel(target.child, target.x, target.y, step.units);
            return;
        case core::ScrollMethod::Keys: {
            const auto key = step.units > 0 ? platform::ArrowKey::Down : platform::ArrowKey::Up;
            // The sign chose the key and the size gives the presses: -3 units are three Up
            // presses, with a pause after each.
            for (std::int32_t i = 0; i < std::abs(step.units); ++i) {
                input.click_key(key);
                clock.sleep_for(key_pause);
            }
            return;
        }
    }
}

}  // namespace glimra::app
