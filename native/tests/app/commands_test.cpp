// SPDX-License-Identifier: MIT
// Dispatch of the ten commands: names, argument forms and what they answer.
#include <filesystem>
#include <functional>
#include <new>
#include <stdexcept>

#include "app/capture_flow.hpp"
#include "app_fixture.hpp"
#include "core/png.hpp"

using namespace glimra;
using core::Json;
using glimra::apptest::AppTest;

// The overlay is put on screen first, so a refused call that hid it or told the page something
// would show up as an extra request or event. Both counts are taken after this setup and must not
// move.
TEST_F(AppTest, UnknownNamesAndBadArgumentsAreRefusedWithoutTouchingTheState) {
    app::capture_flow(*app);
    shell.invoke("overlay_ready");
    const auto requests = shell.requests().size();
    const auto emitted = shell.emitted().size();

    // Names are matched with their case: the capital C is enough to make this one unknown.
    EXPECT_EQ(shell.invoke("Copy_image", std::vector<std::uint8_t>{1}).error(),
              "unknown command `Copy_image`");
    EXPECT_EQ(shell.invoke("copy_image", Json::object()).error(), "expected raw PNG bytes");
    // An array of numbers inside JSON does not count as bytes; the argument itself has to be the
    // raw PNG.
    EXPECT_EQ(shell.invoke("save_image", Json::parse(R"({"png":[1]})")).error(),
              "expected raw PNG bytes");
    const auto missing =
        shell.invoke("start_scroll_capture", Json::parse(R"({"x":0,"y":0,"width":5})"));
    ASSERT_FALSE(missing.has_value());
    // Only part of the message is looked for, so the words around the missing key are free to
    // change.
    EXPECT_NE(missing.error().find("missing key `height`"), std::string::npos);

    EXPECT_EQ(shell.requests().size(), requests);  // the overlay stays on screen
    EXPECT_EQ(shell.emitted().size(), emitted);
    EXPECT_TRUE(shell.window("overlay")->visible);
    EXPECT_FALSE(app->state.scroll_running.load());
}

TEST_F(AppTest, TextCommandsCopyTheStateOut) {
    EXPECT_EQ(shell.invoke("hud_text").value(), "");
    EXPECT_EQ(shell.invoke("scroll_note").value(), "");
    app->state.hud_text.set("Auto-scrolling");
    app->state.scroll_note.set("a note");
    // A surplus key is ignored rather than refused.
    EXPECT_EQ(shell.invoke("hud_text", Json::parse(R"({"ignored":1})")).value(), "Auto-scrolling");
    EXPECT_EQ(shell.invoke("scroll_note").value(), "a note");
}

TEST_F(AppTest, ScrollCaptureWithNothingCapturedSaysSo) {
    // All four keys are there, so the error comes from the capture itself and not from reading the
    // arguments.
    const auto area = Json::parse(R"({"x":0,"y":0,"width":5,"height":5})");
    EXPECT_EQ(shell.invoke("start_scroll_capture", area).error(), "nothing captured");
}

TEST_F(AppTest, OpenScrollLogHandsThePathToTheDesktop) {
    const auto dir = apptest::run_temp_path("glimra-state");
    // Removed first, so the folder found further down must have been made by the command.
    std::filesystem::remove_all(dir);
    fake.desktop.app_data = dir.string();
    EXPECT_EQ(shell.invoke("open_scroll_log").value(), nullptr);
    ASSERT_EQ(fake.desktop.opened().size(), 1u);
    EXPECT_EQ(fake.desktop.opened()[0].path, (dir / "Glimra" / "scroll-log.txt").string());
    EXPECT_EQ(fake.desktop.opened()[0].kind, platform::OpenAs::TextFile);
    EXPECT_TRUE(std::filesystem::is_directory(dir / "Glimra"));
    fake.desktop.app_data.reset();  // no per-user folder: the temporary-files folder
    fake.desktop.temp = dir.string();
    shell.invoke("open_scroll_log");
    EXPECT_EQ(fake.desktop.opened()[1].path, (dir / "Glimra" / "scroll-log.txt").string());
}

TEST_F(AppTest, ACommandThatThrowsAnswersItsErrorAndTheProgramGoesOn) {
    app::capture_flow(*app);
    const auto png = core::encode_png(core::RgbaImage{1, 1, {1, 2, 3, 4}}).value();
    struct Case {
        std::function<void()> failure;
        const char* answer;
    };
    // One case for each kind of throw: std::bad_alloc is itself a std::exception, so it has to be
    // told apart before the general case that adds what(); an int has no text to add.
    const Case cases[] = {
        {[] { throw std::bad_alloc(); }, "out of memory"},
        {[] { throw std::runtime_error("boom"); }, "internal error: boom"},
        {[] { throw 42; }, "internal error"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer);
        fake.desktop.before_clipboard = c.failure;
        EXPECT_EQ(shell.invoke("copy_image", png).error(), c.answer);
    }
    fake.desktop.before_clipboard = nullptr;
    // With the hook cleared the same call succeeds, so the three failures left nothing behind that
    // blocks the next copy.
    EXPECT_EQ(shell.invoke("copy_image", png).value(), nullptr);
}
