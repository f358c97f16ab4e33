// SPDX-License-Identifier: MIT
#pragma once
// The X11 desktop: XRandR monitors, XShm grabs, XTest input, and the GTK clipboard.
#include <expected>
#include <memory>
#include <string>
#include <vector>

#include "platform/platform.hpp"

namespace glimra::platform::x11 {

class X11Platform {
public:
    // Opens its own display connection(s). Call after GTK is initialised. `own_variables`:
    // the environment variables the user's programs started from here do not inherit.
    static std::expected<std::unique_ptr<X11Platform>, std::string> open(
        std::vector<std::string> own_variables = {});
    virtual ~X11Platform() = default;
    virtual Platform services() = 0;
};

}  // namespace glimra::platform::x11
