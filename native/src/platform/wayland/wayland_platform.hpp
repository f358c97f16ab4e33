// SPDX-License-Identifier: MIT
#pragma once
// A wlroots Wayland compositor (sway, Hyprland, river, ...): outputs over xdg-output, grabs by
// wlr-screencopy through grim, the pointer by a layer-surface probe, and the GTK desktop
// services (the clipboard works the same on Wayland).
#include <expected>
#include <memory>
#include <string>
#include <vector>

#include "platform/platform.hpp"

namespace glimra::platform::wayland {

class WaylandPlatform {
public:
    // Call after GTK is initialised on its Wayland backend. Fails, saying why, when the
    // compositor offers no screen copy or grim is missing. `own_variables`: the environment
    // variables the user's programs started from here do not inherit.
    static std::expected<std::unique_ptr<WaylandPlatform>, std::string> open(
        std::vector<std::string> own_variables = {});
    virtual ~WaylandPlatform() = default;
    virtual Platform services() = 0;
    // Which of the desktop's ways it uses, for the line said at start.
    [[nodiscard]] virtual std::string ways() const = 0;
};

}  // namespace glimra::platform::wayland
