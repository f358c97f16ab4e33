// SPDX-License-Identifier: MIT
// Quitting with work in flight, with the real shell and the X11 platform: the shut-down waits
// for the tray's capture, which is still waiting for its menu to close, before the app and the
// platform go; the capture then does nothing.
#include <gtest/gtest.h>

#include "app/desktop_entry_points.hpp"
#include "app/run.hpp"
#include "platform/x11/x11_platform.hpp"
#include "shell/gtk/gtk_shell_testing.hpp"

namespace glimra::test {
namespace {

TEST(AppLifetime, QuittingWhileTheTraysCaptureWaitsEndsItBeforeTheAppGoes) {
    auto shell = shell::gtk::testing::make_shell(0, nullptr, {});
    ASSERT_TRUE(shell) << shell.error();
    auto platform = platform::x11::X11Platform::open();
    ASSERT_TRUE(platform) << platform.error();
    auto started = app::start(**shell, (*platform)->services());
    ASSERT_TRUE(started && *started);
    app::App& app = **started;
    (*shell)->make_windows_now();  // as once the tray is up
    (*shell)->post_main([&] {
        app::on_tray_menu(app, "capture");
        app::on_tray_menu(app, "quit");
    });
    // What app::run does once the loop ends.
    EXPECT_EQ((*shell)->run(), 0);
    (*shell)->shut_down();
    EXPECT_FALSE(app.state.frozen_capture.get().has_value());
    GtkWindow* overlay = shell::gtk::testing::window_of(**shell, "overlay");
    ASSERT_NE(overlay, nullptr);
    EXPECT_FALSE(gtk_widget_get_visible(GTK_WIDGET(overlay)));
}

}  // namespace
}  // namespace glimra::test
