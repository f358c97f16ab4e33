#pragma once
// The X11 desktop: XRandR monitors, XShm grabs, XTest input, and the GTK clipboard.
#include <expected>
#include <memory>
#include <string>

#include "platform/platform.hpp"

namespace glimra::platform::x11 {

class X11Platform {
public:
    // Opens its own display connection(s). Call after GTK is initialised.
    static std::expected<std::unique_ptr<X11Platform>, std::string> open();
    virtual ~X11Platform() = default;
    virtual Platform services() = 0;
};

}  // namespace glimra::platform::x11
