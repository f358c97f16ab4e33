// SPDX-License-Identifier: MIT
// Copy and save, on the fake desktop with a scripted save dialog and real files.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>

#include "app/commands.hpp"

#include "app/capture_flow.hpp"
#include "app/output.hpp"
#include "app_fixture.hpp"
#include "core/bridge_message.hpp"
#include "core/png.hpp"
#include "platform/replace_file.hpp"

using namespace glimra;
using glimra::apptest::AppTest;
namespace fs = std::filesystem;

namespace {

std::vector<std::uint8_t> read_file(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

class OutputTest : public AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        dir = fs::path(::testing::TempDir()) / ("glimra-output-" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir / "Pictures");
        fake.desktop.pictures = (dir / "Pictures").string();
        fake.desktop.profile = dir.string();
        image = core::RgbaImage{3, 2, {1,  2,  3,  255, 4,  5,  6,  128, 7,  8,  9,  0,
                                       10, 11, 12, 255, 13, 14, 15, 255, 16, 17, 18, 255}};
        png = core::encode_png(image).value();
        app::capture_flow(*app);
        shell.invoke("overlay_ready");
    }
    void TearDown() override {
        AppTest::TearDown();
        fs::remove_all(dir);
    }
    bool overlay_hidden_and_told() {
        return !shell.window("overlay")->visible &&
               shell.emitted().back().event == "overlay-hidden";
    }
    // Hidden while the command works, its page untold, so the selection stays.
    bool overlay_aside() {
        return !shell.window("overlay")->visible &&
               shell.emitted().back().event != "overlay-hidden";
    }
    // Shown again on top with the keyboard, and the page never told to reset.
    bool overlay_back_as_it_was() {
        const auto w = shell.window("overlay");
        const auto emitted = shell.emitted();
        return w->visible && w->on_top && w->focused &&
               std::none_of(emitted.begin(), emitted.end(),
                            [](const auto& e) { return e.event == "overlay-hidden"; });
    }

    fs::path dir;
    core::RgbaImage image;
    std::vector<std::uint8_t> png;
};

}  // namespace

TEST_F(OutputTest, CopyHidesTheOverlayThenPutsTheDecodedImageOnTheClipboard) {
    fake.desktop.before_clipboard = [&] { EXPECT_TRUE(overlay_aside()); };
    EXPECT_EQ(shell.invoke("copy_image", png).value(), nullptr);
    EXPECT_TRUE(overlay_hidden_and_told());  // done: now the page resets
    ASSERT_TRUE(fake.desktop.clipboard().has_value());
    EXPECT_EQ(fake.desktop.clipboard()->pixels, image.pixels);

    // Told once per copy, under one tag so each replaces the last, and short-lived.
    fake.desktop.before_clipboard = nullptr;
    shell.invoke("overlay_ready");
    ASSERT_TRUE(shell.invoke("copy_image", png).has_value());
    const auto notes = fake.desktop.replacing_notes();
    ASSERT_EQ(notes.size(), 2u);
    for (const auto& note : notes) {
        EXPECT_EQ(note.tag, notes[0].tag);
        EXPECT_EQ(note.body, "Copied 3 x 2 to the clipboard");
        EXPECT_GT(note.expire.count(), 0);
        EXPECT_LE(note.expire.count(), 5000);
    }
    EXPECT_FALSE(notes[0].tag.empty());
    EXPECT_EQ(fake.desktop.notifications().size(), 2u);  // nothing else was said
}

// KWin and Mutter give the clipboard only to the focused window: the overlay keeps the
// keyboard until the copy owns it, and stays as it was when the copy fails.
TEST_F(OutputTest, WhereTheClipboardNeedsTheFocusTheOverlayGoesOnlyOnceItIsOwned) {
    fake.desktop.needs_focus = true;
    fake.desktop.before_clipboard = [&] {
        const auto w = shell.window("overlay");
        EXPECT_TRUE(w->visible && w->focused);
    };
    EXPECT_EQ(shell.invoke("copy_image", png).value(), nullptr);
    EXPECT_TRUE(overlay_hidden_and_told());
    ASSERT_TRUE(fake.desktop.clipboard().has_value());
    EXPECT_EQ(fake.desktop.clipboard()->pixels, image.pixels);

    fake.desktop.before_clipboard = nullptr;
    app::capture_flow(*app);
    shell.invoke("overlay_ready");
    fake.desktop.clipboard_error = "clipboard is busy";
    const auto before = shell.requests().size();
    EXPECT_EQ(shell.invoke("copy_image", png).error(), "clipboard is busy");
    const auto requests = shell.requests();
    EXPECT_EQ(requests.size(), before);  // never hidden, never shown again
    const auto w = shell.window("overlay");
    EXPECT_TRUE(w->visible && w->focused);
}

TEST_F(OutputTest, AFailedCopyBringsTheOverlayBackAsItWasWithTheError) {
    const std::vector<std::uint8_t> bad[] = {{}, {1, 2, 3}};
    for (const auto& body : bad) {
        const auto copied = shell.invoke("copy_image", body);
        ASSERT_FALSE(copied.has_value());
        EXPECT_EQ(copied.error(), core::decode_png(body).error());  // the decoder's own text
        EXPECT_TRUE(overlay_back_as_it_was());
    }
    fake.desktop.clipboard_error = "clipboard is busy";
    const auto before = shell.requests().size();
    EXPECT_EQ(shell.invoke("copy_image", png).error(), "clipboard is busy");
    const auto requests = shell.requests();
    EXPECT_EQ(std::vector<std::string>(requests.begin() + static_cast<std::ptrdiff_t>(before),
                                       requests.end()),
              (std::vector<std::string>{"hide overlay", "show overlay", "on-top overlay true",
                                        "focus overlay"}));
    EXPECT_TRUE(overlay_back_as_it_was());
    EXPECT_FALSE(fake.desktop.clipboard().has_value());
    // The page's toast says it; the desktop is not told as well.
    EXPECT_TRUE(fake.desktop.notifications().empty());
}

TEST(OutputWithoutOverlay, AFailureThatNoOverlayCanShowIsToldOnTheDesktop) {
    platform::fake::FakePlatform fake;
    fake.screen.set_monitors({{{0, 0, 64, 48}, 1.0f}});
    fake.screen.set_desktop(apptest::desktop_pattern(64, 48), 0, 0);
    shell::headless::HeadlessShell shell;
    app::App app(shell, fake.services());  // built without the configured windows
    app.state.frozen_capture.set(core::FrozenCapture{{}, 0, 0, 64, 48, 1.0f});
    shell.set_invoke_handler([&](shell::Invocation c) { app::dispatch(app, std::move(c)); });
    // A header and no pixels: refused only by the decode, with the overlay aside.
    auto truncated = core::encode_png(core::RgbaImage{1, 1, {1, 2, 3, 4}}).value();
    truncated.resize(33);
    const auto copied = shell.invoke("copy_image", truncated);
    ASSERT_FALSE(copied.has_value());
    ASSERT_EQ(fake.desktop.notifications().size(), 1u);
    EXPECT_EQ(fake.desktop.notifications()[0], "Glimra: Something went wrong: " + copied.error());
    shell.wait_background_idle();
}

TEST_F(OutputTest, SaveProposesANameInTheGlimraFolderAndWritesThePickedFile) {
    fs::path picked = dir / "shot.png";
    shell.dialog_answer = [&](const shell::SaveDialogOptions&) {
        EXPECT_TRUE(overlay_aside());  // the overlay is out of the way of the dialog
        return std::optional<std::string>(picked.string());
    };
    EXPECT_EQ(shell.invoke("save_image", png).value(), picked.string());
    EXPECT_EQ(core::decode_png(read_file(picked)).value().pixels, image.pixels);
    EXPECT_TRUE(overlay_hidden_and_told());

    ASSERT_EQ(shell.dialogs.size(), 1u);
    const auto& d = shell.dialogs[0];
    EXPECT_EQ(d.title, "Save screenshot");
    EXPECT_EQ(d.filter_name, "PNG image");
    EXPECT_EQ(d.filter_extension, "png");
    EXPECT_EQ(d.folder, (dir / "Pictures" / "Glimra").string());
    EXPECT_TRUE(fs::is_directory(d.folder));
    EXPECT_TRUE(
        std::regex_match(d.file_name, std::regex(R"(Glimra \d{4}-\d\d-\d\d \d\d-\d\d-\d\d\.png)")));

    // Saving over an existing file replaces it.
    app::capture_flow(*app);
    shell.invoke("overlay_ready");
    const std::vector<std::uint8_t> other =
        core::encode_png(core::RgbaImage{1, 1, {9, 9, 9, 9}}).value();
    EXPECT_EQ(shell.invoke("save_image", other).value(), picked.string());
    EXPECT_EQ(core::decode_png(read_file(picked)).value().pixels,
              (std::vector<std::uint8_t>{9, 9, 9, 9}));

    // The page's PNG is not what lands in the file: an opaque image is written as RGB.
    app::capture_flow(*app);
    shell.invoke("overlay_ready");
    const core::RgbaImage opaque{1, 1, {9, 9, 9, 255}};
    EXPECT_EQ(shell.invoke("save_image", core::encode_png(opaque).value()).value(),
              picked.string());
    const auto written = read_file(picked);
    ASSERT_GT(written.size(), 25u);
    EXPECT_EQ(written[25], 2) << "colour type";
    EXPECT_EQ(core::decode_png(written).value().pixels, opaque.pixels);
}

TEST_F(OutputTest, ACancelledOrFailedSaveBringsTheOverlayBackAsItWas) {
    shell.dialog_answer = [&](const shell::SaveDialogOptions&) {
        EXPECT_TRUE(overlay_aside());
        return std::optional<std::string>();
    };
    EXPECT_EQ(shell.invoke("save_image", png).value(), nullptr);
    EXPECT_TRUE(overlay_back_as_it_was());
    EXPECT_TRUE(fs::is_empty(dir / "Pictures" / "Glimra"));

    shell.dialog_answer = [&](const shell::SaveDialogOptions&) {
        return std::optional<std::string>((dir / "missing" / "x.png").string());
    };
    // The system's own words for a missing folder, whichever system writes the file.
    const auto missing = platform::replace_file((dir / "missing" / "x.png").string(), {});
    ASSERT_FALSE(missing);
    EXPECT_EQ(shell.invoke("save_image", png).error(), missing.error());
    EXPECT_TRUE(overlay_back_as_it_was());
    EXPECT_TRUE(fake.desktop.notifications().empty());
}

TEST_F(OutputTest, SaveFolderFallsBackToHomeThenTheCurrentFolder) {
    fake.desktop.pictures.reset();
    EXPECT_EQ(app::save_folder(fake.desktop), (dir / "Glimra").string());
    fake.desktop.profile.reset();
    const auto cwd = fs::current_path();
    fs::current_path(dir);
    EXPECT_EQ(app::save_folder(fake.desktop), (fs::path(".") / "Glimra").string());
    EXPECT_TRUE(fs::is_directory(dir / "Glimra"));
    fs::current_path(cwd);
}

TEST_F(OutputTest, ScrollResultsAreCopiedAndSavedWithoutTouchingTheOverlay) {
    EXPECT_EQ(shell.invoke("copy_scroll_result").error(), "no scrolling capture to copy");
    EXPECT_EQ(shell.invoke("save_scroll_result").error(), "no scrolling capture to save");
    EXPECT_TRUE(shell.dialogs.empty());

    app->state.scroll_result.set(core::share_bytes(png));
    const auto requests = shell.requests().size();
    EXPECT_EQ(shell.invoke("copy_scroll_result").value(), nullptr);
    EXPECT_EQ(fake.desktop.clipboard()->pixels, image.pixels);
    shell.dialog_answer = [&](const shell::SaveDialogOptions& d) {
        return std::optional<std::string>((dir / d.file_name).string());
    };
    const auto saved = shell.invoke("save_scroll_result").value();
    EXPECT_EQ(fs::path(saved.get<std::string>()).filename().string().rfind("Glimra scroll ", 0),
              0u);
    EXPECT_EQ(read_file(saved.get<std::string>()), png);
    EXPECT_EQ(shell.requests().size(), requests);
}

TEST_F(OutputTest, AnExportLargerThanTheFrozenMonitorIsRefusedBeforeTheOverlayMoves) {
    // The pointer's monitor is 64 x 48: a page's area of it is never larger.
    const auto sized = [](std::uint32_t w, std::uint32_t h) {
        return core::encode_png(
                   core::RgbaImage{w, h, std::vector<std::uint8_t>(std::size_t{w} * h * 4, 9)})
            .value();
    };
    const std::vector<std::uint8_t> place(8, 0);
    const auto with_place = [&](std::vector<std::uint8_t> bytes) {
        bytes.insert(bytes.begin(), place.begin(), place.end());
        return bytes;
    };
    struct Case {
        const char* command;
        std::vector<std::uint8_t> body;
        const char* error;
    };
    const Case refused[] = {
        {"copy_image", sized(65, 1), "65 x 1 pixels is larger than the captured 64 x 48"},
        {"open_with", sized(1, 49), "1 x 49 pixels is larger than the captured 64 x 48"},
        {"save_image", sized(65, 48), "65 x 48 pixels is larger than the captured 64 x 48"},
        {"pin_image", with_place(sized(65, 1)), "the area lies outside the captured monitor"},
    };
    for (const auto& c : refused) {
        const auto before = shell.requests().size();
        const auto answer = shell.invoke(c.command, c.body);
        ASSERT_FALSE(answer.has_value()) << c.command;
        EXPECT_NE(answer.error().find(c.error), std::string::npos)
            << c.command << ": " << answer.error();
        EXPECT_EQ(shell.requests().size(), before) << c.command << ": the overlay moved";
        EXPECT_TRUE(shell.window("overlay")->visible) << c.command;
    }
    EXPECT_FALSE(fake.desktop.clipboard().has_value());
    // The whole monitor is the most there is, and it goes.
    EXPECT_EQ(shell.invoke("copy_image", sized(64, 48)).value(), nullptr);
}

TEST_F(OutputTest, ABodyBeyondWhatTheFrozenMonitorCanNeedIsRefused) {
    // The fixture froze the 64 x 48 monitor: its export is at most that.
    const std::size_t limit = shell.body_limit;
    EXPECT_EQ(limit, core::export_body_limit(64, 48));
    const auto refused = shell.invoke("copy_image", std::vector<std::uint8_t>(limit + 1, 0));
    EXPECT_EQ(refused.error(),
              "the request body is larger than " + std::to_string(limit) + " bytes");
    EXPECT_TRUE(shell.window("overlay")->visible);
    // Before any capture there is nothing to export.
    shell::headless::HeadlessShell fresh;
    platform::fake::FakePlatform other;
    auto started = app::start(fresh, other.services());
    ASSERT_TRUE(started.has_value());
    EXPECT_EQ(fresh.body_limit, core::export_body_limit(0, 0));
    fresh.shut_down();
}

// The hotkey while a copy encodes its image, its overlay gone: the copy needs nothing more of
// the overlay, so the Print captures at once, and the copy's end leaves the new one be.
TEST_F(OutputTest, APrintWhileACopyFinishesCapturesAndTheCopyStillLands) {
    const auto captures = app->captures;
    // The Print comes while the copy works on its image, its overlay already gone.
    fake.desktop.before_clipboard = [&] {
        EXPECT_TRUE(overlay_aside());
        shell.post_main([&] { app::capture_flow(*app); });
        EXPECT_TRUE(shell::run_on_main_and_wait(shell, [] {}).has_value());
    };
    EXPECT_EQ(shell.invoke("copy_image", png).value(), nullptr);
    ASSERT_TRUE(fake.desktop.clipboard().has_value());
    EXPECT_EQ(fake.desktop.clipboard()->pixels, image.pixels);
    EXPECT_EQ(app->captures, captures + 1);
    // The page heard of the end of the old capture before the new one, and the overlay shows
    // the new capture: the copy's end did not hide it.
    const auto emitted = shell.emitted();
    std::vector<std::string> last;
    for (auto it = emitted.end() - 2; it != emitted.end(); ++it) last.push_back(it->event);
    EXPECT_EQ(last, (std::vector<std::string>{"overlay-hidden", "capture-ready"}));
    const auto overlay = shell.window("overlay");
    EXPECT_TRUE(overlay->visible && overlay->focused);

    // A save's overlay may come back (a cancel): a Print then is still ignored.
    fake.desktop.before_clipboard = nullptr;
    shell.invoke("overlay_ready");
    shell.dialog_answer = [&](const shell::SaveDialogOptions&) {
        app::capture_flow(*app);  // on the main thread, as the dialog runs there
        return std::expected<std::optional<std::string>, std::string>(std::nullopt);
    };
    const auto told = shell.emitted().size();
    EXPECT_EQ(shell.invoke("save_image", png).value(), nullptr);
    EXPECT_EQ(app->captures, captures + 1);
    EXPECT_EQ(shell.emitted().size(), told) << "the page was told something";
    EXPECT_TRUE(shell.window("overlay")->visible && shell.window("overlay")->focused);
}

TEST_F(OutputTest, CopyTextReadsTheAreaAndCopiesItsTidyTextThenSaysHowManyLines) {
    const struct {
        std::string read;
        std::optional<std::string> copied;
        std::string note;
    } cases[] = {
        {"File  Edit \n\n\n\nView\n\f", "File  Edit\n\nView", "Copied 2 lines of text"},
        {"OK\n", "OK", "Copied 1 line of text"},
        // Nothing found leaves the clipboard alone.
        {" \n\n", std::nullopt, "No text found in the area"},
    };
    std::size_t notes = 0;
    for (const auto& c : cases) {
        fake.text.answer = c.read;
        shell.invoke("overlay_ready");
        EXPECT_EQ(shell.invoke("copy_text", png).value(), nullptr);
        EXPECT_TRUE(overlay_hidden_and_told());
        // Nothing found keeps what the last case copied.
        EXPECT_EQ(fake.desktop.text_clipboard(), c.copied ? c.copied : cases[1].copied);
        EXPECT_FALSE(fake.desktop.clipboard().has_value()) << "no image goes with the text";
        const auto said = fake.desktop.replacing_notes();
        ASSERT_EQ(said.size(), ++notes);
        EXPECT_EQ(said.back().body, c.note);
        EXPECT_EQ(said.back().tag, "copy");  // in place of the last copy's note
    }
    // What was read is the page's image, decoded.
    const auto read = fake.text.read();
    ASSERT_EQ(read.size(), notes);
    EXPECT_EQ(read[0].pixels, image.pixels);
}

TEST_F(OutputTest, AFailedReadingBringsTheOverlayBackWithTheError) {
    fake.text.answer =
        std::unexpected("the text recogniser could not load its language data (eng)");
    const auto copied = shell.invoke("copy_text", png);
    ASSERT_FALSE(copied.has_value());
    EXPECT_EQ(copied.error(), "the text recogniser could not load its language data (eng)");
    EXPECT_TRUE(overlay_back_as_it_was());
    EXPECT_FALSE(fake.desktop.text_clipboard().has_value());
    EXPECT_EQ(shell.invoke("copy_text", std::vector<std::uint8_t>{1, 2}).error(),
              core::decode_png(std::vector<std::uint8_t>{1, 2}).error());
    EXPECT_EQ(fake.text.read().size(), 1u) << "a PNG that does not decode is never read";
}
