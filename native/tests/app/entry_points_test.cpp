// Shortcuts, the tray and a second start.
#include "app/desktop_entry_points.hpp"
#include "app_fixture.hpp"

using namespace glimra;
using glimra::apptest::AppTest;

TEST_F(AppTest, TheTrayHasItsMenuAndALeftClickCaptures) {
    ASSERT_TRUE(shell.tray_config.has_value());
    EXPECT_EQ(shell.tray_config->id, "main");
    EXPECT_EQ(shell.tray_config->tooltip, "Glimra by Tarnby Works");
    std::vector<std::pair<std::string, std::string>> menu;
    for (const auto& item : shell.tray_config->menu) menu.emplace_back(item.id, item.label);
    EXPECT_EQ(menu, (std::vector<std::pair<std::string, std::string>>{
                        {"capture", "Capture area   (PrtScn / Alt+Shift+A)"},
                        {"folder", "Open screenshots folder"},
                        {"", ""},
                        {"quit", "Quit Glimra"}}));
    shell.tray->left_click();
    EXPECT_EQ(shell.emitted().size(), 1u);
}

TEST_F(AppTest, TheMenusCaptureWaitsForTheMenuToCloseFirst) {
    shell.tray->menu_item("capture");
    EXPECT_TRUE(shell.emitted().empty());  // not at once
    shell.wait_background_idle();
    EXPECT_EQ(fake.clock.slept(), std::chrono::milliseconds(200));
    ASSERT_EQ(shell.emitted().size(), 1u);
    EXPECT_EQ(shell.emitted()[0].event, "capture-ready");
}

TEST_F(AppTest, TheMenuOpensTheSaveFolderAndQuits) {
    const auto dir = std::filesystem::path(::testing::TempDir()) / "glimra-pictures";
    std::filesystem::remove_all(dir);
    fake.desktop.pictures = dir.string();
    shell.tray->menu_item("folder");
    ASSERT_EQ(fake.desktop.opened().size(), 1u);
    EXPECT_EQ(fake.desktop.opened()[0].path, (dir / "Glimra").string());
    EXPECT_EQ(fake.desktop.opened()[0].kind, platform::OpenAs::Folder);
    EXPECT_TRUE(std::filesystem::is_directory(dir / "Glimra"));  // created before any save
    shell.tray->menu_item("unknown");
    shell.tray->menu_item("quit");
    EXPECT_EQ(shell.run(), 0);
}

TEST_F(AppTest, CaptureShortcutsActOnPressOnlyAndEscapeOnlyRequestsAStop) {
    EXPECT_EQ(shell.shortcuts, (std::vector<shell::Shortcut>{app::print_screen, app::alt_shift_a}));
    shell.press(app::print_screen, shell::ShortcutState::Released);
    EXPECT_TRUE(shell.emitted().empty());
    shell.press(app::print_screen);
    shell.press(app::alt_shift_a);
    EXPECT_EQ(shell.emitted().size(), 2u);
    shell.press(app::escape);
    EXPECT_TRUE(app->state.stop_request.load());
    EXPECT_EQ(shell.emitted().size(), 2u);
}

TEST_F(AppTest, ASecondStartCaptures) {
    ASSERT_TRUE(shell.second_start);
    shell.second_start();
    EXPECT_EQ(shell.emitted().size(), 1u);
}

TEST(AppStart, ARefusedShortcutPrintsOneLineAndTheOtherStillWorks) {
    platform::fake::FakePlatform fake;
    shell::headless::HeadlessShell shell;
    shell.shortcut_failures["Print"] = "the key is already grabbed by another program";
    ::testing::internal::CaptureStderr();
    auto app = app::start(shell, fake.services());
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "could not register PrtScn: the key is already grabbed by another program\n");
    ASSERT_TRUE(app.has_value());
    EXPECT_EQ(shell.shortcuts, (std::vector<shell::Shortcut>{app::alt_shift_a}));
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
    EXPECT_EQ(app::run(shell, fake.services()), 0);
    EXPECT_FALSE(shell.has_window("overlay"));
}
