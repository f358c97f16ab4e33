// SPDX-License-Identifier: MIT
// The settings file as X11Desktop reads, writes and watches it: GLib's key-file parser, a bad
// line reported by number with the rest used, other keys and comments kept on write, and a
// change on disk noticed.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "core/settings.hpp"
#include "desktop_test_support.hpp"
#include "platform/x11/x11_desktop.hpp"

namespace glimra::test {
namespace {

namespace fs = std::filesystem;

// Runs X11Desktop against a settings file in a temporary folder, so each test starts with no file.
// SetUp() points XDG_CONFIG_HOME at that folder, and path names the file expected there. Tests
// then put text in place or let the desktop write it, read it back through read_settings(), and
// turn the entries into values with core::settings_from(). The variable belongs to the whole
// process, so TearDown() restores it for later tests.
class DesktopSettings : public ::testing::Test {
protected:
    void SetUp() override {
        ensure_gtk();
        // Copied into a string because setenv() may invalidate what getenv() returned. Empty
        // stands for unset, so TearDown() then removes the variable.
        old = std::getenv("XDG_CONFIG_HOME") ? std::getenv("XDG_CONFIG_HOME") : "";
        setenv("XDG_CONFIG_HOME", dir.path().c_str(), 1);
        path = dir.file("glimra/settings.ini");
    }
    void TearDown() override {
        if (old.empty()) {
            unsetenv("XDG_CONFIG_HOME");
        } else {
            setenv("XDG_CONFIG_HOME", old.c_str(), 1);
        }
    }
    void write(const std::string& text) {
        fs::create_directories(fs::path(path).parent_path());
        // Renaming a finished file over path means a reader or watch meets the old text or the
        // new, not half of it.
        write_file(path + ".new", text);
        fs::rename(path + ".new", path);
    }

    TempDir dir;
    std::string old;
    std::string path;
    // Built before SetUp() changes the variable, so settings_path() can match path only if the
    // desktop looks the variable up after its construction.
    platform::x11::X11Desktop desktop;
};

TEST_F(DesktopSettings, NoFileIsNoSettings) {
    EXPECT_EQ(desktop.settings_path(), path);
    auto read = desktop.read_settings();
    ASSERT_TRUE(read) << read.error();
    // Two layers: the outer one carries an error, the inner one is empty when there is no file,
    // which is not an error.
    EXPECT_FALSE(read->has_value());
}

TEST_F(DesktopSettings, ABrokenLineIsNamedAndTheRestIsRead) {
    write(
        "# mine\n[Shortcuts]\ncapture=Ctrl+Alt+P\nthis line is broken\n\n[Saving]\n"
        "save-without-asking = true\nfile-name-pattern=Shot \\s%H\n[Hints\nfirst-capture=false\n");
    auto read = desktop.read_settings();
    ASSERT_TRUE(read && *read);
    const auto& file = **read;
    ASSERT_EQ(file.problems.size(), 2u);
    EXPECT_EQ(file.problems[0].line, 4);
    EXPECT_NE(file.problems[0].why.find("this line is broken"), std::string::npos)
        << file.problems[0].why;
    EXPECT_EQ(file.problems[1].line, 9);
    const auto settings = core::settings_from(file);
    EXPECT_EQ(settings.settings.capture_shortcut, "Ctrl+Alt+P");
    EXPECT_TRUE(settings.settings.save_without_asking);
    EXPECT_EQ(settings.settings.file_name_pattern, "Shot  %H");  // GLib's \s escape
    // Under the broken group line the key lands in [Saving], where it is not known.
    EXPECT_TRUE(settings.settings.first_capture_hint);
    ASSERT_FALSE(file.entries.empty());
    EXPECT_EQ(file.entries[0].line, 3);
    EXPECT_EQ(file.entries[1].line, 7);
}

TEST_F(DesktopSettings, WritingKeepsOtherKeysAndCommentsAndReadsBack) {
    write("# my notes\n[Shortcuts]\ncapture=F9\n# later\nfuture-key=1\n[Other]\na=b\n");
    core::Settings s;
    s.capture_shortcut = "Super+Print";
    s.save_without_asking = true;
    ASSERT_TRUE(desktop.write_settings(core::settings_entries(s)));
    const std::string text = read_file(path);
    for (const char* kept : {"# my notes", "future-key=1", "[Other]", "a=b", "# later"}) {
        EXPECT_NE(text.find(kept), std::string::npos) << kept << "\n" << text;
    }
    auto read = desktop.read_settings();
    ASSERT_TRUE(read && *read);
    EXPECT_TRUE((*read)->problems.empty());
    EXPECT_EQ(core::settings_from(**read).settings, s);
    EXPECT_EQ(fs::status(path).permissions() & fs::perms::others_all, fs::perms::none);
}

TEST_F(DesktopSettings, WritingMakesTheFolderAndFile) {
    ASSERT_TRUE(desktop.write_settings(core::settings_entries(core::Settings{})));
    auto read = desktop.read_settings();
    ASSERT_TRUE(read && *read);
    EXPECT_EQ(core::settings_from(**read).settings, core::Settings{});
}

TEST_F(DesktopSettings, AChangeOnDiskIsNoticedOnTheMainLoop) {
    write("[Hints]\nfirst-capture=true\n");
    int changes = 0;
    desktop.watch_settings([&] { ++changes; });
    write("[Hints]\nfirst-capture=false\n");
    // One write may be reported several times, so the test waits for a higher count, not an exact
    // one.
    EXPECT_TRUE(spin_until([&] { return changes > 0; }));
    const int after_rename = changes;
    // Written in place by an editor that does not rename.
    write_file(path, "[Hints]\nfirst-capture=true\n");
    EXPECT_TRUE(spin_until([&] { return changes > after_rename; }));
}

}  // namespace
}  // namespace glimra::test
