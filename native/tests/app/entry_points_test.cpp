// SPDX-License-Identifier: MIT
// Shortcuts, the tray and a second start.
#include "app/desktop_entry_points.hpp"

#include <algorithm>
#include <functional>

#include "app_fixture.hpp"

using namespace glimra;
using glimra::apptest::AppTest;

TEST_F(AppTest, TheTrayHasItsMenuAndALeftClickCaptures) {
    ASSERT_TRUE(shell.tray_config.has_value());
    EXPECT_EQ(shell.tray_config->id, "main");
    EXPECT_EQ(shell.tray_config->tooltip, "Glimra: click or Print Screen to capture");
    std::vector<std::pair<std::string, std::string>> menu;
    for (const auto& item : shell.tray_config->menu) menu.emplace_back(item.id, item.label);
    // The comparison covers order as well as text, so moving an item fails here just as renaming
    // one does.
    EXPECT_EQ(menu, (std::vector<std::pair<std::string, std::string>>{
                        {"capture", "Capture area   (PrtScn / Alt+Shift+A)"},
                        {"capture-3", "Capture in 3 s"},
                        {"capture-10", "Capture in 10 s"},
                        {"capture-screen", "Capture whole screen"},
                        {"folder", "Open screenshots folder"},
                        {"settings", "Settings..."},
                        {"autostart", "Start with the desktop"},
                        {"", ""},
                        {"quit", "Quit Glimra"}}));
    for (const auto& item : shell.tray_config->menu) {
        // The check state is optional: a plain item must have no value at all, which is not the
        // same as being unchecked.
        EXPECT_EQ(item.checked.has_value(), item.id == "autostart") << item.id;
    }
    EXPECT_TRUE(fake.desktop.notifications().empty()) << "nothing to say when both keys work";
    // The click captures within the call, with no background wait before the event is read; the
    // menu's own capture item needs one.
    shell.tray->left_click();
    EXPECT_EQ(shell.emitted().size(), 1u);
}

TEST_F(AppTest, TheMenusCaptureWaitsForTheMenuToCloseFirst) {
    shell.tray->menu_item("capture");
    EXPECT_TRUE(shell.emitted().empty());  // not at once
    shell.wait_background_idle();
    // The delay runs in the background on the fake clock, which records the sleep. Exactly 200 ms
    // in total also shows that nothing else slept on the way.
    EXPECT_EQ(fake.clock.slept(), std::chrono::milliseconds(200));
    ASSERT_EQ(shell.emitted().size(), 1u);
    EXPECT_EQ(shell.emitted()[0].event, "capture-ready");
}

TEST_F(AppTest, TheMenuCapturesAfterACountdownInTheTooltip) {
    shell.tray->menu_item("capture-3");
    EXPECT_TRUE(shell.emitted().empty());
    shell.wait_background_idle();
    shell.pump();
    EXPECT_EQ(fake.clock.slept(), std::chrono::seconds(3));
    // Three seconds of sleep give four tooltips: 3, 2 and 1 while counting, then the usual text
    // again, so that no countdown is left standing once the capture is made.
    EXPECT_EQ(shell.tooltips,
              (std::vector<std::string>{"Glimra: capture in 3 s", "Glimra: capture in 2 s",
                                        "Glimra: capture in 1 s",
                                        "Glimra: click or Print Screen to capture"}));
    ASSERT_EQ(shell.emitted().size(), 1u);
    EXPECT_EQ(shell.emitted()[0].event, "capture-ready");
}

TEST_F(AppTest, TheMenuCapturesTheWholeScreenIntoTheSaveFolder) {
    const auto dir = apptest::run_temp_path("glimra-whole-screen");
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    fake.desktop.pictures = dir.string();
    shell.tray->menu_item("capture-screen");
    shell.wait_background_idle();
    shell.pump();
    // Waited for on both sides of the pump: work that the loop hands back to the background must
    // also be finished before the notes and the folder are read.
    shell.wait_background_idle();
    const auto notes = fake.desktop.replacing_notes();
    ASSERT_FALSE(notes.empty());
    // Only the last note is looked at, so others may come before it. Its tag, folder and text must
    // describe the finished save.
    EXPECT_EQ(notes.back().tag, "save");
    EXPECT_EQ(notes.back().open_folder, (dir / "Glimra").string());
    // The empty braces make the default directory iterator, which marks the end, so the vector
    // takes in every entry of the folder. The file's name is then read from disk and compared with
    // the note, and the test need not know how names are formed.
    std::vector<std::filesystem::path> files(std::filesystem::directory_iterator(dir / "Glimra"),
                                             {});
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(notes.back().body, "Saved " + files[0].filename().string());
    EXPECT_TRUE(shell.emitted().empty()) << "no overlay";
    std::filesystem::remove_all(dir);
}

TEST_F(AppTest, TheMenuOpensTheSaveFolderAndQuits) {
    const auto dir = apptest::run_temp_path("glimra-pictures");
    std::filesystem::remove_all(dir);
    fake.desktop.pictures = dir.string();
    shell.tray->menu_item("folder");
    ASSERT_EQ(fake.desktop.opened().size(), 1u);
    EXPECT_EQ(fake.desktop.opened()[0].path, (dir / "Glimra").string());
    EXPECT_EQ(fake.desktop.opened()[0].kind, platform::OpenAs::Folder);
    EXPECT_TRUE(std::filesystem::is_directory(dir / "Glimra"));  // created before any save
    // An id that is not in the menu comes first, and the quit after it must still work. Since quit
    // is asked for before run() is entered, run() has to return 0 instead of waiting for more
    // events.
    shell.tray->menu_item("unknown");
    shell.tray->menu_item("quit");
    EXPECT_EQ(shell.run(), 0);
}

TEST_F(AppTest, CaptureShortcutsActOnPressOnlyAndEscapeOnlyRequestsAStop) {
    // Both the set and its order are fixed here. Escape is not among the shortcuts held after the
    // start, though a press of it handed in below is still acted on.
    EXPECT_EQ(shell.shortcuts, (std::vector<shell::Shortcut>{app::print_screen, app::alt_shift_a}));
    shell.press(app::print_screen, shell::ShortcutState::Released);
    EXPECT_TRUE(shell.emitted().empty());
    shell.press(app::print_screen);
    shell.invoke("close_overlay");  // a capture shows the overlay; shown, it would only come up
    shell.press(app::alt_shift_a);
    const auto events = shell.emitted();
    // Closing the overlay between the two presses emits an event of its own, so the capture-ready
    // events are counted by name instead of taking the total.
    EXPECT_EQ(std::count_if(events.begin(), events.end(),
                            [](const auto& e) { return e.event == "capture-ready"; }),
              2);
    shell.press(app::escape);
    EXPECT_TRUE(app->state.stop_request.load());
    // Compared with the copy taken before Escape: the key sets the stop flag and emits nothing, so
    // it neither captures nor closes the overlay.
    EXPECT_EQ(shell.emitted().size(), events.size());
}

TEST_F(AppTest, ASecondStartCaptures) {
    ASSERT_TRUE(shell.second_start);
    shell.second_start();
    EXPECT_EQ(shell.emitted().size(), 1u);
}

TEST(AppStart, ARefusedShortcutIsSaidOnceAndLeftOutOfTheTrayMenu) {
    struct Case {
        std::vector<std::string> refused;
        std::string stderr_text;
        std::string label;
        std::string note;  // empty: none
    };
    const std::string taken = "the key is already grabbed by another program";
    // With one key refused, the label and the note name the other one. With both refused, the
    // label loses its brackets, the note turns to the plural and only the tray icon is offered.
    const Case cases[] = {
        {{"Print"},
         "could not register PrtScn: " + taken + "\n",
         "Capture area   (Alt+Shift+A)",
         "PrtScn is in use by another program: capture with Alt+Shift+A or the tray icon"},
        {{"a"},
         "could not register Alt+Shift+A: " + taken + "\n",
         "Capture area   (PrtScn)",
         "Alt+Shift+A is in use by another program: capture with PrtScn or the tray icon"},
        {{"Print", "a"},
         "could not register PrtScn: " + taken + "\ncould not register Alt+Shift+A: " + taken +
             "\n",
         "Capture area",
         "PrtScn and Alt+Shift+A are in use by other programs: capture with a click on the tray "
         "icon"},
    };
    for (const auto& c : cases) {
        platform::fake::FakePlatform fake;
        shell::headless::HeadlessShell shell;
        // The refusals are set before the start, since that is when the shortcuts are registered.
        // They are looked up by key alone: "a" stands for Alt+Shift+A.
        for (const auto& key : c.refused) {
            shell.shortcut_failures[key] = taken;
        }
        ::testing::internal::CaptureStderr();
        auto app = app::start(shell, fake.services());
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), c.stderr_text);
        ASSERT_TRUE(app.has_value());
        // A refused key is left out of the list without ending the start: one refusal leaves 1
        // shortcut, two leave 0.
        EXPECT_EQ(shell.shortcuts.size(), 2u - c.refused.size());
        ASSERT_TRUE(shell.tray_config.has_value());
        EXPECT_EQ(shell.tray_config->menu[0].label, c.label);
        const auto notes = fake.desktop.replacing_notes();
        // Two refusals write two lines to stderr but are gathered into a single note.
        ASSERT_EQ(notes.size(), 1u) << c.label;
        EXPECT_EQ(notes[0].summary, "Glimra");
        EXPECT_EQ(notes[0].body, c.note);
    }
}

TEST(AppStart, AShortcutAnotherProgramLetsGoIsTakenBackAndTheMenuFollows) {
    platform::fake::FakePlatform fake;
    shell::headless::HeadlessShell shell;
    const std::string taken = "the key is already grabbed by another program";
    shell.shortcut_failures["Print"] = taken;
    shell.shortcut_failures["a"] = taken;
    // The press of Print further down makes a capture, so the fake screen needs a monitor and a
    // picture.
    fake.screen.set_monitors({{{0, 0, 64, 48}, 1.0f}});
    fake.screen.set_desktop(apptest::desktop_pattern(64, 48), 0, 0);
    ::testing::internal::CaptureStderr();
    auto app = app::start(shell, fake.services());
    const std::string said_at_start = ::testing::internal::GetCapturedStderr();
    ASSERT_TRUE(app.has_value());
    ASSERT_TRUE(shell.tray_config.has_value());
    // Read afresh at each call, because the label changes as keys are taken back.
    const auto label = [&] { return shell.tray_config->menu[0].label; };
    EXPECT_EQ(label(), "Capture area");

    // Still held: asked again a few seconds later, silently, the menu unchanged.
    ASSERT_EQ(shell.delayed.size(), 1u);
    EXPECT_EQ(shell.delayed[0].first, app::shortcut_retry_interval);
    ::testing::internal::CaptureStderr();
    // Runs the one waiting retry. Both keys are still refused, so it must queue exactly one
    // successor: none would end the asking, and two would make the retries pile up.
    shell.run_delayed();
    EXPECT_EQ(label(), "Capture area");
    ASSERT_EQ(shell.delayed.size(), 1u);

    // The holder of Print lets go: Print is Glimra's, named first as ever.
    shell.shortcut_failures.erase("Print");
    // Only "a" is refused now. Print is taken at once and does not wait for the other key, while
    // the retry goes on for the one still missing.
    shell.run_delayed();
    EXPECT_EQ(label(), "Capture area   (PrtScn)");
    EXPECT_EQ(shell.shortcuts, (std::vector<shell::Shortcut>{app::print_screen}));
    shell.press(app::print_screen);
    EXPECT_EQ(shell.emitted().size(), 1u) << "Print captures";
    shell.invoke("close_overlay");

    shell.shortcut_failures.erase("a");
    shell.run_delayed();
    EXPECT_EQ(label(), "Capture area   (PrtScn / Alt+Shift+A)");
    EXPECT_TRUE(shell.delayed.empty()) << "nothing left to ask for";
    // This capture of stderr was begun before the first retry, so it covers all three of them, the
    // failing ones included.
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(fake.desktop.replacing_notes().size(), 1u) << "said once, at start";
    EXPECT_NE(said_at_start, "");
    shell.shut_down();
}

TEST(AppStart, StartWithTheDesktopIsACheckItemThatShowsWhatIsSet) {
    platform::fake::FakePlatform fake;
    // Set before the start, so a checked item shows that the desktop's own setting was read and
    // not a default of off.
    ASSERT_TRUE(fake.desktop.set_start_with_desktop(true).has_value());
    shell::headless::HeadlessShell shell;
    auto app = app::start(shell, fake.services());
    ASSERT_TRUE(app.has_value() && *app);
    const auto checked = [&] {
        for (const auto& item : shell.tray_config->menu) {
            if (item.id == "autostart") return item.checked;
        }
        // A missing item gives an empty optional, which equals neither true nor false, so the
        // checks below fail instead of passing by chance.
        return std::optional<bool>();
    };
    EXPECT_EQ(checked(), true) << "read at start-up";

    // Each choice of the item turns the setting over, from on to off and back to on, and the mark
    // is compared with the desktop's own answer each time.
    shell.tray->menu_item("autostart");
    EXPECT_FALSE(fake.desktop.starts_with_desktop());
    EXPECT_EQ(checked(), false);
    shell.tray->menu_item("autostart");
    EXPECT_TRUE(fake.desktop.starts_with_desktop());
    EXPECT_EQ(checked(), true);

    // A failure leaves the mark as the desktop has it, and is said.
    fake.desktop.autostart_error = "Permission denied";
    ::testing::internal::CaptureStderr();
    shell.tray->menu_item("autostart");
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "could not change starting with the desktop: Permission denied\n");
    // The setting was on and turning it off failed, so the mark stays on. A mark flipped before
    // the result was known would now be wrong.
    EXPECT_EQ(checked(), true);
    EXPECT_EQ(fake.desktop.notifications().back(),
              "Glimra: Something went wrong: Permission denied");
}

// Without its image scheme the overlay would open on nothing: the start fails and says why.
TEST(AppStart, ARefusedImageSchemeEndsTheStart) {
    platform::fake::FakePlatform fake;
    shell::headless::HeadlessShell shell;
    shell.failing_schemes.insert("glim");
    auto app = app::start(shell, fake.services());
    ASSERT_FALSE(app.has_value());
    EXPECT_EQ(app.error(), "cannot serve the glim scheme");
    EXPECT_FALSE(shell.has_window("overlay"));
}

TEST(AppStart, AnotherRunningCopyMeansExitZero) {
    platform::fake::FakePlatform fake;
    shell::headless::HeadlessShell shell;
    shell.other_instance_running = true;
    // Goes through run() because the exit code is what counts: a copy that is already running is a
    // normal end, not an error, and this one makes no window.
    EXPECT_EQ(app::run(shell, fake.services()), 0);
    EXPECT_FALSE(shell.has_window("overlay"));
}

// The start makes the overlay only once the tray is up (the GTK shell waits for its icon, as
// the web engine holds the main loop for a quarter of a second). A request before that grabs
// at once and is served as soon as the overlay exists: shown once, with the frame of the
// monitor under the pointer at the press, and never a second time when the tray comes up.
TEST(AppStart, ARequestBeforeTheOverlayExistsIsServedOnceItDoesExactlyOnce) {
    struct Case {
        const char* name;
        std::function<void(shell::headless::HeadlessShell&)> request;
    };
    const Case cases[] = {
        {"Print", [](auto& shell) { shell.press(app::print_screen); }},
        {"Alt+Shift+A", [](auto& shell) { shell.press(app::alt_shift_a); }},
        {"tray click", [](auto& shell) { shell.tray->left_click(); }},
        {"tray menu",
         [](auto& shell) {
             shell.tray->menu_item("capture");
             // The menu's capture sleeps in the background before it grabs, so this request is
             // complete only after the wait; the other four need none.
             shell.wait_background_idle();
         }},
        {"second start", [](auto& shell) { shell.second_start(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        platform::fake::FakePlatform fake;
        fake.screen.set_monitors({{{-40, 0, 40, 30}, 1.0f}, {{0, 0, 64, 48}, 1.5f}});
        // The picture starts at screen x = -40, so the left monitor is its columns 0 to 39. That
        // is why the expected crop below begins at 0, 0 although the monitor does not.
        fake.screen.set_desktop(apptest::desktop_pattern(104, 48), -40, 0);
        fake.input.pointer = std::pair{-5.0, 3.0};  // the left monitor
        shell::headless::HeadlessShell shell;
        // Holds window creation back, so that the start returns with shortcuts and tray in place
        // but no overlay.
        shell.windows_wait = true;
        auto app = app::start(shell, fake.services());
        ASSERT_TRUE(app.has_value()) << app.error();
        // The shortcuts and the tray are up; the overlay is not there yet.
        EXPECT_EQ(shell.shortcuts.size(), 2u);
        ASSERT_TRUE(shell.tray.has_value());
        EXPECT_FALSE(shell.has_window("overlay"));
        // Counted after the start, so the list compared below begins with what the request itself
        // caused.
        const auto before = shell.requests().size();

        c.request(shell);
        shell.pump();
        ASSERT_TRUE(shell.has_window("overlay"));
        const auto frozen = (*app)->state.frozen_capture.get();
        ASSERT_TRUE(frozen.has_value());
        EXPECT_EQ(frozen->image.to_rgba().pixels,
                  apptest::crop(apptest::desktop_pattern(104, 48), 0, 0, 40, 30));
        // The tray's icon comes up afterwards: nothing more happens.
        shell.make_windows_now();
        shell.pump();
        const auto all = shell.requests();
        // The whole list is compared after both pumps: a second creation or a second showing would
        // add entries at its end. Creation comes first, as the overlay must exist before it can be
        // placed.
        EXPECT_EQ(
            (std::vector<std::string>(all.begin() + static_cast<std::ptrdiff_t>(before),
                                      all.end())),
            (std::vector<std::string>{"create overlay", "position overlay -40 0",
                                      "size overlay 40 30", "backdrop overlay 40 30",
                                      "show overlay", "on-top overlay true", "focus overlay"}));
        const auto w = shell.window("overlay");
        EXPECT_TRUE(w->visible && w->focused);
        // Compares the pointers, not the pixels: the window shows the very buffer that was frozen.
        EXPECT_EQ(w->backdrop.rows, frozen->image.rows);
        ASSERT_EQ(shell.emitted().size(), 1u);
        EXPECT_EQ(shell.emitted()[0].payload,
                  R"({"x":-40,"y":0,"width":40,"height":30,"scale":1.0})");
        shell.shut_down();
    }
}
