// SPDX-License-Identifier: MIT
// The event loop and threads of the GTK shell: set-up hook, main-thread queue, workers,
// quit from any thread, and a clean shutdown while workers still wait for the main thread.
#include <atomic>
#include <future>
#include <mutex>
#include <thread>

#include "shell/gtk/gtk_shell_testing.hpp"
#include "shell_fixture.hpp"

namespace glimra::shell_test {
namespace {

std::unique_ptr<shell::Shell> make_shell() {
    shell::gtk::testing::Options options;
    options.pages = {{"blank.html", blank_page}};
    auto made = shell::gtk::testing::make_shell(0, nullptr, std::move(options));
    EXPECT_TRUE(made) << (made ? "" : made.error());
    return made ? std::move(*made) : nullptr;
}

// The set-up hook (shortcuts, tray) comes first; the configured windows, which load the web
// engine, come after it: from the main loop when there is no tray to wait for, or at once
// when a request needs them. Either way they are made once, and told once.
TEST(ShellLoop, TheSetupHookRunsOnceBeforeTheConfiguredWindowsWhichComeOnce) {
    for (const bool asked : {false, true}) {
        SCOPED_TRACE(asked ? "asked for at once" : "from the main loop");
        auto shell = make_shell();
        ASSERT_TRUE(shell);
        int runs = 0;
        bool had_window = true;
        shell->set_setup_hook([&] {
            ++runs;
            had_window = shell->has_window("first");
        });
        shell::AppConfig config;
        config.windows.push_back(shell::WindowConfig{
            .label = "first", .page = "blank.html", .title = "first", .visible = false});
        ASSERT_TRUE(shell->build(config));
        EXPECT_EQ(runs, 1);
        EXPECT_FALSE(had_window);
        EXPECT_FALSE(shell->has_window("first"));
        int told = 0;
        shell->when_windows_made([&] { ++told; });
        EXPECT_EQ(told, 0);
        if (asked) {
            shell->make_windows_now();
            EXPECT_TRUE(shell->has_window("first"));
        } else {
            EXPECT_TRUE(spin_until([&] { return shell->has_window("first"); }));
        }
        shell->make_windows_now();
        EXPECT_EQ(told, 1);
        shell->when_windows_made([&] { ++told; });
        EXPECT_EQ(told, 2) << "once they exist, at once";
        EXPECT_FALSE(shell->build(config)) << "a second build must be refused";
        EXPECT_EQ(runs, 1);
    }
}

TEST(ShellLoop, WorkPostedFromAnyThreadRunsOnTheMainThreadInOrderUntilQuit) {
    auto shell = make_shell();
    ASSERT_TRUE(shell);
    ASSERT_TRUE(shell->build(shell::AppConfig{}));
    const auto main_thread = std::this_thread::get_id();
    constexpr int per_thread = 200;
    std::vector<int> order[3];
    std::atomic<int> off_main{0};
    std::atomic<int> workers_on_main{0};
    std::atomic<int> done{0};
    std::thread::id blocking_thread;
    for (int t = 0; t < 3; ++t) {
        auto work = [&, t] {
            if (std::this_thread::get_id() == main_thread) ++workers_on_main;
            for (int i = 0; i < per_thread; ++i) {
                shell->post_main([&, t, i] {
                    if (std::this_thread::get_id() != main_thread) ++off_main;
                    order[t].push_back(i);
                    if (++done == 3 * per_thread) {
                        std::thread([&] { shell->quit(7); }).join();  // from another thread
                    }
                });
            }
        };
        if (t == 2) {
            shell->spawn_blocking([&, work] {
                blocking_thread = std::this_thread::get_id();
                work();
            });
        } else {
            shell->spawn(work);
        }
    }
    EXPECT_EQ(shell->run(), 7);
    EXPECT_EQ(off_main.load(), 0);
    EXPECT_EQ(workers_on_main.load(), 0);
    EXPECT_NE(blocking_thread, main_thread);
    for (const auto& list : order) {
        ASSERT_EQ(list.size(), static_cast<std::size_t>(per_thread));
        EXPECT_TRUE(std::ranges::is_sorted(list));
    }
}

TEST(ShellLoop, AQuitAskedBeforeRunEndsTheLoopAtOnce) {
    auto shell = make_shell();
    ASSERT_TRUE(shell);
    shell->quit(3);
    EXPECT_EQ(shell->run(), 3);
}

// Ending the program while background tasks wait for the main thread must neither hang nor
// leave a reply unanswered.
TEST(ShellLoop, ShutdownServesWorkersThatWaitForTheMainThread) {
    auto shell = make_shell();
    ASSERT_TRUE(shell);
    std::atomic<int> finished{0};
    std::atomic<int> started{0};
    std::atomic<bool> go{false};
    for (int i = 0; i < 3; ++i) {
        shell->spawn([&, s = shell.get()] {
            ++started;
            // Ask only once the main loop is no longer run by the test, but by the shutdown.
            while (!go.load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
            std::promise<void> ran;
            s->post_main([&] { ran.set_value(); });
            ran.get_future().wait();
            ++finished;
        });
    }
    ASSERT_TRUE(spin_until([&] { return started.load() == 3; }));
    go = true;
    shell.reset();
    EXPECT_EQ(finished.load(), 3);
}

// After the shut-down nothing of the program runs: the main thread is refused to tasks, which
// hear so instead of hanging.
TEST(ShellLoop, AfterShutDownTheProgramIsNoLongerCalled) {
    auto shell = make_shell();
    ASSERT_TRUE(shell);
    bool saw_stopping = false;
    shell->spawn_blocking([&, s = shell.get()] {
        while (!s->stopping()) std::this_thread::yield();
        saw_stopping = true;
    });
    shell->quit(0);
    EXPECT_EQ(shell->run(), 0);
    shell->shut_down();
    EXPECT_TRUE(saw_stopping);

    bool ran = false;
    shell->spawn([&] { ran = true; });
    shell->post_main([&] { ran = true; });
    std::expected<void, std::string> late;
    std::thread([&] { late = shell::run_on_main_and_wait(*shell, [&] { ran = true; }); }).join();
    while (g_main_context_pending(nullptr)) g_main_context_iteration(nullptr, FALSE);
    EXPECT_FALSE(ran);
    ASSERT_FALSE(late.has_value());
    EXPECT_EQ(late.error(), "the program is ending");
}

}  // namespace
}  // namespace glimra::shell_test
