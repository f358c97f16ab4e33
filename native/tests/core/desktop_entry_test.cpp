// SPDX-License-Identifier: MIT
// The autostart entry: how the program's path is written, and when an entry counts as on.
#include <gtest/gtest.h>

#include "core/desktop_entry.hpp"

using namespace glimra::core;

// Checks how a program path is written for an autostart entry, and how the text of an entry is
// read to tell whether it is on. The middle test joins both halves: an entry that was just
// generated must be read back as enabled.
TEST(DesktopEntry, ProgramPathsAreQuotedAndEscapedAsTheFormatAsks) {
    struct Case {
        const char* path;
        const char* written;
    };
    // The escapes stack up: `a$b` first becomes `a\$b` inside the quotes, then `a\\$b` in the key
    // file. A single backslash therefore ends up as four. A percent sign is doubled because it
    // starts a field code in Exec, and needs no quotes.
    const Case cases[] = {
        {"/usr/bin/glimra", "/usr/bin/glimra"},
        {"/opt/My Tools/glimra", "\"/opt/My Tools/glimra\""},
        {"/home/u/100%/glimra", "/home/u/100%%/glimra"},
        // Inside quotes " ` $ \ take a backslash, which the key file then doubles.
        {"/home/u/a$b/glimra", "\"/home/u/a\\\\$b/glimra\""},
        {"/home/u/say \"hi\"/glimra", "\"/home/u/say \\\\\"hi\\\\\"/glimra\""},
        {"/home/u/back\\slash/glimra", "\"/home/u/back\\\\\\\\slash/glimra\""},
        {"/home/u/it's/glimra", "\"/home/u/it's/glimra\""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(exec_argument(c.path).value(), c.written) << c.path;
    }
    // An error, not an altered path, is the answer to a line break or an empty path.
    EXPECT_FALSE(exec_argument("/tmp/line\nbreak").has_value());
    EXPECT_FALSE(exec_argument("").has_value());
}

TEST(DesktopEntry, TheEntryStartsTheProgramAndCountsAsOn) {
    const auto entry = autostart_entry("/usr/bin/glimra").value();
    EXPECT_TRUE(entry.starts_with("[Desktop Entry]\nType=Application\nName=Glimra\n"));
    EXPECT_NE(entry.find("\nExec=/usr/bin/glimra\n"), std::string::npos);
    EXPECT_TRUE(autostart_enabled(entry));
}

TEST(DesktopEntry, KeysThatSwitchAnEntryOffAreHonouredInTheMainGroupOnly) {
    struct Case {
        const char* text;
        bool enabled;
    };
    // Spaces around "=" and Windows line endings are tolerated. Hidden=true in a later group does
    // not count, and an empty text counts as on because nothing switches it off.
    const Case cases[] = {
        {"[Desktop Entry]\nExec=glimra\n", true},
        {"[Desktop Entry]\nHidden=true\n", false},
        {"[Desktop Entry]\nHidden = true \n", false},
        {"[Desktop Entry]\nHidden=false\n", true},
        {"[Desktop Entry]\r\nX-GNOME-Autostart-enabled=false\r\n", false},
        {"[Desktop Entry]\nExec=glimra\n[Desktop Action x]\nHidden=true\n", true},
        {"", true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(autostart_enabled(c.text), c.enabled) << c.text;
    }
}
