// SPDX-License-Identifier: MIT
// The settings' rules: values read by line, shortcut spellings, file name patterns, numbered
// names and the image format a name picks.
#include <gtest/gtest.h>

#include "core/image_format.hpp"
#include "core/settings.hpp"

namespace glimra::core {
namespace {

// Checks how entries of a settings file become a Settings value with a list of problems, and how
// settings turn back into entries. settings_from keeps the default wherever a value is refused, so
// one bad entry costs one setting and not the rest. No file is read here: the tests build the
// entries by hand, with their line numbers. The remaining tests call the helpers directly, for
// shortcuts, file name patterns, numbered names and the image format.
TEST(Settings, NoEntriesAreTheDefaultsThatMatchTheProgramWithoutAFile) {
    const auto read = settings_from({});
    EXPECT_EQ(read.settings, Settings{});
    EXPECT_TRUE(read.problems.empty());
    // The comparison with Settings{} would pass whatever the defaults were; these literals pin the
    // values themselves.
    EXPECT_EQ(read.settings.capture_shortcut, "Print");
    EXPECT_EQ(read.settings.second_capture_shortcut, "Alt+Shift+A");
    EXPECT_FALSE(read.settings.save_without_asking);
    EXPECT_TRUE(read.settings.notify_after_copy);
    EXPECT_TRUE(read.settings.first_capture_hint);
    EXPECT_EQ(read.settings.file_name_pattern, "Glimra %Y-%m-%d %H-%M-%S");
}

TEST(Settings, BadValuesKeepTheirDefaultsAndAreReportedByLineWithTheRest) {
    SettingsFile file;
    file.problems = {{4, "Key file contains line \"oops\" which is not a key-value pair"}};
    // The number closing each entry is its line in the file, which a reported problem carries on.
    file.entries = {
        {"Shortcuts", "capture", "Ctrl+Alt+P", 2},
        {"Shortcuts", "second-capture", "Hyper+Q", 3},
        {"Saving", "save-without-asking", "yes please", 6},
        {"Saving", "copy-after-save", "TRUE", 7},
        {"Saving", "folder", "relative/path", 8},
        {"Saving", "file-name-pattern", "a/%H", 9},
        {"Notifications", "after-copy", "0", 10},
        {"Hints", "first-capture", "false", 11},
        {"Future", "unknown", "whatever", 12},
        {"Saving", "unknown-key", "x", 13},
    };
    const auto read = settings_from(file);
    EXPECT_EQ(read.settings.capture_shortcut, "Ctrl+Alt+P");
    EXPECT_EQ(read.settings.second_capture_shortcut, "Alt+Shift+A");
    EXPECT_FALSE(read.settings.save_without_asking);
    EXPECT_TRUE(read.settings.copy_after_save);
    EXPECT_EQ(read.settings.save_folder, "");
    EXPECT_EQ(read.settings.file_name_pattern, default_file_name_pattern);
    EXPECT_FALSE(read.settings.notify_after_copy);
    EXPECT_FALSE(read.settings.first_capture_hint);
    std::vector<int> lines;
    for (const auto& p : read.problems) lines.push_back(p.line);
    EXPECT_EQ(lines, (std::vector<int>{3, 4, 6, 8, 9}));
    EXPECT_EQ(problem_text("/c/settings.ini", read.problems[2]),
              "/c/settings.ini:6: save-without-asking: expected true or false, not \"yes please\"");
    // Only the refused word is looked for, so the message may be reworded as long as it names it.
    EXPECT_NE(read.problems[0].why.find("Hyper"), std::string::npos);
}

TEST(Settings, WrittenEntriesReadBackToTheSameSettings) {
    Settings s;
    s.capture_shortcut = "";
    s.second_capture_shortcut = "Super+Shift+S";
    // A path from the home folder passes the check that refuses relative/path, and the tilde comes
    // back as written, not expanded.
    s.save_folder = "~/Shots";
    s.save_without_asking = true;
    s.file_name_pattern = "Shot %H%M%S.webp";
    s.copy_after_save = true;
    s.notify_after_copy = false;
    s.first_capture_hint = false;
    SettingsFile file;
    // A setting left out of the entries would come back as its default, so the final comparison
    // catches it wherever the value above differs, as with false for notify_after_copy.
    file.entries = settings_entries(s);
    const auto read = settings_from(file);
    EXPECT_TRUE(read.problems.empty());
    EXPECT_EQ(read.settings, s);
}

TEST(Settings, ShortcutSpellings) {
    using K = ShortcutKeys;
    // Modifiers may come in any order and case. PrtScn is another spelling of Print and Control of
    // Ctrl. A single letter is stored in lower case, while F5 and Print keep their capitals.
    const struct {
        std::string_view text;
        K keys;
    } good[] = {
        {"Print", {K::NoModifier, "Print"}},           {"PrtScn", {K::NoModifier, "Print"}},
        {"Alt+Shift+A", {K::Alt | K::Shift, "a"}},     {"shift+alt+a", {K::Alt | K::Shift, "a"}},
        {"Ctrl+Super+F5", {K::Ctrl | K::Super, "F5"}}, {"Control+Print", {K::Ctrl, "Print"}},
    };
    for (const auto& [text, keys] : good) {
        const auto parsed = parse_shortcut(text);
        // ASSERT ends the test here, since a failed parse has no value for the next line to read.
        ASSERT_TRUE(parsed) << text << ": " << parsed.error();
        EXPECT_EQ(*parsed, keys) << text;
    }
    for (std::string_view bad : {"", "Ctrl+", "Ctrl++", "Meta+A", "Ctrl+a b", "Alt+Shift+A+"}) {
        EXPECT_FALSE(parse_shortcut(bad)) << bad;
    }
}

TEST(Settings, FileNamePatterns) {
    std::tm t{};
    // Years count from 1900 and months from 0: 125 and 2 are March 2025.
    t.tm_year = 125;
    t.tm_mon = 2;
    t.tm_mday = 7;
    t.tm_hour = 14;
    t.tm_min = 5;
    t.tm_sec = 9;
    EXPECT_EQ(file_name_from_pattern(default_file_name_pattern, t).value(),
              "Glimra 2025-03-07 14-05-09");
    EXPECT_EQ(file_name_from_pattern("shot-%H%M.jpg", t).value(), "shot-1405.jpg");
    // The result has to be one name inside a folder, so a slash is refused, as are the two dot
    // names.
    for (std::string_view bad : {"", "..", ".", "a/b", "%Y/%m"}) {
        EXPECT_FALSE(file_name_from_pattern(bad, t)) << bad;
    }
    EXPECT_FALSE(file_name_from_pattern(std::string(201, 'a'), t));
}

TEST(Settings, NumberedNamesGoBeforeTheImageExtension) {
    // Number 1 leaves the name as it is; the suffix starts with 2.
    EXPECT_EQ(numbered_name("Glimra 1.png", 1), "Glimra 1.png");
    EXPECT_EQ(numbered_name("Glimra 1.png", 2), "Glimra 1 (2).png");
    EXPECT_EQ(numbered_name("shot.JPEG", 3), "shot (3).JPEG");
    // Only the last dot begins the extension, so the 2 of v1.2 stays in front of the number.
    EXPECT_EQ(numbered_name("v1.2.webp", 12), "v1.2 (12).webp");
}

TEST(ImageFormat, TheNameAloneDecides) {
    // Only the ending of the last path component counts, in either case. Other names become PNG
    // and get .png added: photo.jpg.txt is saved as photo.jpg.txt.png. An ending on a folder, or a
    // name that is nothing but .jpg, picks no format.
    const struct {
        std::string_view path;
        ImageFormat format;
        std::string_view saved_as;
    } cases[] = {
        {"/p/photo.jpg", ImageFormat::Jpeg, "/p/photo.jpg"},
        {"/p/photo.JPEG", ImageFormat::Jpeg, "/p/photo.JPEG"},
        {"/p/a.webp", ImageFormat::Webp, "/p/a.webp"},
        {"/p/a.PNG", ImageFormat::Png, "/p/a.PNG"},
        {"/p/notes", ImageFormat::Png, "/p/notes.png"},
        {"/p/photo.jpg.txt", ImageFormat::Png, "/p/photo.jpg.txt.png"},
        {"/p/.jpg", ImageFormat::Png, "/p/.jpg.png"},
        {"/p.jpg/shot", ImageFormat::Png, "/p.jpg/shot.png"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(format_for_name(c.path), c.format) << c.path;
        EXPECT_EQ(with_image_extension(c.path), c.saved_as) << c.path;
        // The completed path must give the same format as the bare one, or the file's ending and
        // its contents would disagree.
        EXPECT_EQ(format_for_name(with_image_extension(c.path)), c.format) << c.path;
    }
}

}  // namespace
}  // namespace glimra::core
