// SPDX-License-Identifier: MIT
// The autostart entry read back by GLib's own desktop-entry parser, for program paths that
// need quoting and escaping.
#include <gio/gdesktopappinfo.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "core/desktop_entry.hpp"
#include "desktop_test_support.hpp"

namespace glimra::test {
namespace {

// The entry is launched as a session would (GLib's parser, expansion and spawn); the program
// it starts writes down the path it was started as. ("%" is left out: GLib looks for the
// program before expanding "%%", so it refuses such an entry whatever it holds.)
TEST(DesktopAutostartEntry, LaunchingTheEntryStartsTheProgramAtItsExactPath) {
    TempDir dir;
    const std::string started = dir.file("started");
    for (const char* folder : {"plain", "My Tools", "a$b", "say \"hi\"", "back\\slash", "it's",
                               "semi;colon", "star*", "`tick`"}) {
        const auto program = std::filesystem::path(dir.path()) / folder / "glimra";
        std::filesystem::create_directories(program.parent_path());
        write_file(program.string(), "#!/bin/sh\nprintf %s \"$0\" > '" + started + ".new' && mv '" +
                                         started + ".new' '" + started + "'\n");
        ASSERT_EQ(chmod(program.c_str(), 0755), 0);

        const auto entry = core::autostart_entry(program.string());
        ASSERT_TRUE(entry.has_value()) << folder;
        GKeyFile* keys = g_key_file_new();
        ASSERT_TRUE(g_key_file_load_from_data(keys, entry->c_str(), entry->size(), G_KEY_FILE_NONE,
                                              nullptr));
        GDesktopAppInfo* info = g_desktop_app_info_new_from_keyfile(keys);
        g_key_file_unref(keys);
        ASSERT_NE(info, nullptr) << *entry;
        std::filesystem::remove(started);
        GError* error = nullptr;
        EXPECT_TRUE(g_app_info_launch(G_APP_INFO(info), nullptr, nullptr, &error))
            << (error != nullptr ? error->message : "") << "\n"
            << *entry;
        g_clear_error(&error);
        g_object_unref(info);
        ASSERT_TRUE(spin_until([&] { return std::filesystem::exists(started); })) << *entry;
        EXPECT_EQ(read_file(started), program.string()) << *entry;
    }
}

}  // namespace
}  // namespace glimra::test
