// SPDX-License-Identifier: MIT
// The settings in the running app: shortcuts swapped on a change of the file, saving without
// asking (numbered, never over a file), and the notes and hints they turn off. Real files; the
// fake desktop's settings file.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "app/capture_flow.hpp"
#include "app/output.hpp"
#include "app/settings.hpp"
#include "core/png.hpp"
#include "settings_fixture.hpp"

using namespace glimra;
using glimra::apptest::read_file;
using glimra::apptest::SettingsTest;
using glimra::apptest::test_picture;
namespace fs = std::filesystem;

// Feeds settings into the running app and checks what they change: the registered shortcuts, where
// and how a picture is saved, the notes shown and the clipboard. In most tests set_file replaces
// the fake desktop's entries and signals the change, then save runs a capture up to overlay_ready
// and sends the PNG through save_image. The last test goes the other way, with
// app::change_settings writing the entries itself. Outcomes are read from the shell's and the fake
// desktop's records and from real files.
TEST_F(SettingsTest, WithoutAFileTheShortcutsAreTodays) {
    EXPECT_EQ(shell.shortcuts,
              (std::vector<shell::Shortcut>{{shell::Shortcut::None, "Print"},
                                            {shell::Shortcut::Alt | shell::Shortcut::Shift, "a"}}));
    // Starting without a file must not write one full of defaults.
    EXPECT_TRUE(fake.desktop.written_settings().empty());
}

TEST_F(SettingsTest, AChangedFileSwapsTheShortcutsAndAnEmptyOneTurnsItsKeyOff) {
    // The last number of an entry is its line in the file, the one error notes quote. The empty
    // value leaves one shortcut registered instead of falling back to Alt+Shift+a.
    set_file({{"Shortcuts", "capture", "Ctrl+Alt+P", 2}, {"Shortcuts", "second-capture", "", 3}});
    EXPECT_EQ(shell.shortcuts,
              (std::vector<shell::Shortcut>{{shell::Shortcut::Ctrl | shell::Shortcut::Alt, "p"}}));
    // Pressing the key shows that the new shortcut is wired to the capture, not merely listed.
    shell.press({shell::Shortcut::Ctrl | shell::Shortcut::Alt, "p"});
    EXPECT_TRUE(shell.window("overlay")->visible);
}

TEST_F(SettingsTest, ABadLineIsReportedOnceAndTheRestApplies) {
    fake.desktop.settings_file = core::SettingsFile{
        {{"Saving", "save-without-asking", "sometimes", 2}, {"Hints", "first-capture", "false", 3}},
        {{5, "not a key-value pair"}}};
    fake.desktop.settings_changed();
    // The same content signalled again: the counts below must stay at 1, not reach 2.
    fake.desktop.settings_changed();
    EXPECT_FALSE(app->settings.get().first_capture_hint);
    const auto notes = fake.desktop.notifications();
    EXPECT_EQ(std::count_if(notes.begin(), notes.end(),
                            [](const std::string& n) {
                                return n.find("settings.ini:2: save-without-asking") !=
                                       std::string::npos;
                            }),
              1);
    EXPECT_EQ(std::count_if(notes.begin(), notes.end(),
                            [](const std::string& n) {
                                return n.find("settings.ini:5: not a key-value pair") !=
                                       std::string::npos;
                            }),
              1);
}

TEST_F(SettingsTest, SavingWithoutAskingTwiceInOneSecondWritesTwoFilesAndSaysWhichOnes) {
    // Not created here or by the fixture, so the first save has to make it.
    const fs::path folder = dir / "Shots";
    set_file({{"Saving", "save-without-asking", "true", 1},
              {"Saving", "folder", folder.string(), 2},
              // No time in the name: every save in this test lands on the same one.
              {"Saving", "file-name-pattern", "Shot", 3}});
    const auto img = test_picture(32, 16);
    EXPECT_EQ(save(img).value(), (folder / "Shot.png").string());
    // Shot.png is taken by now, so the number goes in before the extension and the first file
    // stays.
    EXPECT_EQ(save(img).value(), (folder / "Shot (2).png").string());
    EXPECT_TRUE(shell.dialogs.empty());
    for (const char* name : {"Shot.png", "Shot (2).png"}) {
        EXPECT_EQ(core::decode_png(read_file(folder / name)).value().pixels, img.pixels) << name;
    }
    const auto notes = fake.desktop.replacing_notes();
    // Stops the test here if notes are missing, since back() on an empty vector is undefined.
    ASSERT_GE(notes.size(), 2u);
    EXPECT_EQ(notes.back().tag, "save");
    EXPECT_EQ(notes.back().body, "Saved Shot (2).png");
    EXPECT_EQ(notes.back().open_folder, folder.string());
    // copy-after-save is not among the entries, so saving leaves the clipboard alone.
    EXPECT_FALSE(fake.desktop.clipboard().has_value());
}

TEST_F(SettingsTest, TheDefaultPatternNamesTheSecondAndTildeIsHome) {
    set_file({{"Saving", "save-without-asking", "true", 1}, {"Saving", "folder", "~/Shots", 2}});
    const auto saved = save(test_picture(4, 4));
    ASSERT_TRUE(saved) << saved.error();
    const fs::path path = saved->get<std::string>();
    // The fixture sets the fake desktop's profile to dir, which is what the tilde resolves to.
    EXPECT_EQ(path.parent_path(), dir / "Shots");
    EXPECT_TRUE(path.filename().string().starts_with("Glimra 20")) << path;
    EXPECT_EQ(path.extension(), ".png");
}

TEST_F(SettingsTest, CopyAfterSaveAndNoCopyNote) {
    set_file(
        {{"Saving", "copy-after-save", "true", 1}, {"Notifications", "after-copy", "false", 2}});
    // save-without-asking is not set here, so the save asks for a path and this stands in for the
    // user's choice.
    shell.dialog_answer = [&](const shell::SaveDialogOptions&) {
        return std::optional<std::string>((dir / "both.png").string());
    };
    const auto img = test_picture(8, 8);
    ASSERT_TRUE(save(img));
    ASSERT_TRUE(fake.desktop.clipboard().has_value());
    EXPECT_EQ(fake.desktop.clipboard()->pixels, img.pixels);
    // The picture reached the clipboard through the save, and turning after-copy off silences that
    // copy as well as the explicit one below.
    EXPECT_TRUE(fake.desktop.replacing_notes().empty());

    app::capture_flow(*app);
    shell.invoke("overlay_ready");
    ASSERT_TRUE(shell.invoke("copy_image", core::encode_png(img).value()));
    EXPECT_TRUE(fake.desktop.replacing_notes().empty());
}

TEST_F(SettingsTest, ThePageChangesAreWrittenAndApplied) {
    core::Settings next;
    next.capture_shortcut = "Super+Print";
    next.first_capture_hint = false;
    ASSERT_TRUE(app::change_settings(*app, next));
    ASSERT_EQ(fake.desktop.written_settings().size(), 1u);
    // Reading the written entries back must give an equal Settings, so a member lost or misspelled
    // on writing would show here.
    EXPECT_EQ(core::settings_from({fake.desktop.written_settings()[0], {}}).settings, next);
    // Only the first shortcut was changed, so the second keeps its default.
    EXPECT_EQ(shell.shortcuts,
              (std::vector<shell::Shortcut>{{shell::Shortcut::Super, "Print"},
                                            {shell::Shortcut::Alt | shell::Shortcut::Shift, "a"}}));
}
