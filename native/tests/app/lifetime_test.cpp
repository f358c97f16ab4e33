// SPDX-License-Identifier: MIT
// Quitting with work in flight: the shell's tasks end before the app and the platform they
// refer to (run under the sanitizers, a task outliving them is a use after free).
#include <condition_variable>
#include <mutex>
#include <thread>

#include "app_fixture.hpp"

using namespace glimra;

namespace {

// A clock whose sleeps last until the test opens the gate.
class GatedClock final : public platform::Clock {
public:
    std::chrono::steady_clock::time_point now() override { return {}; }
    void sleep_for(std::chrono::milliseconds) override {
        std::unique_lock lock(m_mutex);
        m_open_changed.wait(lock, [this] { return m_open; });
    }
    void open() {
        {
            std::lock_guard lock(m_mutex);
            m_open = true;
        }
        m_open_changed.notify_all();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_open_changed;
    bool m_open = false;
};

bool captured(shell::headless::HeadlessShell& shell) {
    for (const auto& e : shell.emitted()) {
        if (e.event == "capture-ready") return true;
    }
    return false;
}

}  // namespace

// The tray's capture waits for its menu to close on a task of its own; quit comes meanwhile.
TEST(AppLifetime, QuittingWhileTheTraysCaptureWaitsEndsItFirstAndCapturesNothing) {
    platform::fake::FakePlatform fake;
    fake.screen.set_monitors({{{0, 0, 64, 48}, 1.0f}});
    fake.screen.set_desktop(apptest::desktop_pattern(64, 48), 0, 0);
    fake.input.pointer = std::pair{10.0, 10.0};
    GatedClock clock;
    shell::headless::HeadlessShell shell;
    shell.post_main([&] {
        shell.tray->menu_item("capture");
        shell.tray->menu_item("quit");
        clock.open();
    });
    EXPECT_EQ(app::run(shell, {fake.screen, fake.input, fake.desktop, clock}), 0);
    EXPECT_TRUE(shell.stopping());
    EXPECT_FALSE(captured(shell));
    // Nothing of the program is left to call.
    EXPECT_FALSE(shell.tray.has_value());
    EXPECT_TRUE(shell.schemes.empty());
}

// A long task (the scroll capture's driver) polls stopping() and hands a last step to the main
// thread; the shut-down serves it, then refuses the main thread to anyone left.
TEST(ShellLifetime, ShutDownWaitsForALongTaskAndServesItsLastHandOver) {
    shell::headless::HeadlessShell shell;
    std::expected<void, std::string> last_step = std::unexpected(std::string("not run"));
    bool served_on_main = false;
    shell.spawn_blocking([&] {
        while (!shell.stopping()) std::this_thread::yield();
        last_step =
            shell::run_on_main_and_wait(shell, [&] { served_on_main = shell.on_main_thread(); });
    });
    shell.quit(0);
    EXPECT_EQ(shell.run(), 0);
    shell.shut_down();
    EXPECT_TRUE(last_step.has_value()) << last_step.error();
    EXPECT_TRUE(served_on_main);

    bool ran = false;
    shell.spawn([&] { ran = true; });
    shell.post_main([&] { ran = true; });
    std::expected<void, std::string> late;
    std::thread([&] { late = shell::run_on_main_and_wait(shell, [&] { ran = true; }); }).join();
    EXPECT_EQ(shell.pump(), 0);
    EXPECT_FALSE(ran);
    ASSERT_FALSE(late.has_value());
    EXPECT_EQ(late.error(), "the program is ending");
}
