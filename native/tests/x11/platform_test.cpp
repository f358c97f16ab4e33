// SPDX-License-Identifier: MIT
// X11Platform::open() hands out working services over its own connection.
#include <gtest/gtest.h>

#include <gtk/gtk.h>

#include "platform/x11/x11_platform.hpp"

namespace glimra::platform::x11 {
namespace {

// Initialises GTK, opens the platform and exercises its screen, input and clock services through
// the returned Platform value. The monitor checks rely on the session's two-monitor layout, in
// which (2000, 100) falls on RIGHT.
TEST(X11Platform, OpensAndServesTheScreenInputAndClock) {
    ASSERT_TRUE(gtk_init_check(nullptr, nullptr));
    auto opened = X11Platform::open();
    ASSERT_TRUE(opened.has_value()) << opened.error();
    Platform services = (*opened)->services();

    EXPECT_EQ(services.screen.monitors().value().size(), 2u);
    auto right = services.screen.monitor_at(2000, 100).value();
    EXPECT_EQ(monitor_geometry(services.screen, right).value(), (core::Rect{1280, 0, 1280, 1440}));
    EXPECT_TRUE(services.input.cursor_position().has_value());

    const auto before = services.clock.now();
    services.clock.sleep_for(std::chrono::milliseconds(20));
    // Only a lower bound is checked, because a sleep may overrun by any amount on a busy machine.
    EXPECT_GE(services.clock.now() - before, std::chrono::milliseconds(20));
}

}  // namespace
}  // namespace glimra::platform::x11
