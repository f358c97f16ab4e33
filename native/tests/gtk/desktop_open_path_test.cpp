// SPDX-License-Identifier: MIT
// Handing a path to the desktop: xdg-open with the path as its one argument, not waited for.
#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "desktop_test_support.hpp"
#include "platform/x11/x11_desktop.hpp"

namespace glimra::test {
namespace {

// Children of ours that have ended but were never reaped.
std::vector<pid_t> zombie_children() {
    std::vector<pid_t> zombies;
    DIR* proc = opendir("/proc");
    while (dirent* entry = readdir(proc)) {
        std::ifstream stat_file(std::string("/proc/") + entry->d_name + "/stat");
        std::string line;
        if (!std::getline(stat_file, line)) {
            continue;
        }
        // pid (comm) state ppid ...; comm may hold spaces, so read after the last ')'.
        std::istringstream rest(line.substr(line.rfind(')') + 1));
        char state = 0;
        pid_t parent = 0;
        rest >> state >> parent;
        if (parent == getpid() && state == 'Z') {
            zombies.push_back(std::atoi(entry->d_name));
        }
    }
    closedir(proc);
    return zombies;
}

class DesktopOpenPath : public ::testing::Test {
protected:
    void SetUp() override {
        ensure_gtk();
        std::filesystem::create_directories(m_dir.file("bin"));
        // A stand-in for xdg-open that writes its environment, then its arguments, one a
        // line, after their count.
        const std::string script = m_dir.file("bin/xdg-open");
        write_file(script, "#!/bin/sh\nenv > \"" + log() +
                               ".env\"\nprintf '%s\\n' \"$#\" \"$@\" > \"" + log() +
                               ".part\"\nmv \"" + log() + ".part\" \"" + log() + "\"\n");
        chmod(script.c_str(), 0755);
        m_old_path = std::getenv("PATH") != nullptr ? std::getenv("PATH") : "";
        setenv("PATH", (m_dir.file("bin") + ":" + m_old_path).c_str(), 1);
    }
    void TearDown() override { setenv("PATH", m_old_path.c_str(), 1); }

    std::string log() const { return m_dir.file("opened.txt"); }

    TempDir m_dir;
    std::string m_old_path;
    platform::x11::X11Desktop m_desktop;
};

TEST_F(DesktopOpenPath, PassesThePathAsItsOneArgumentForBothKinds) {
    // Nothing in the path is read by a shell.
    const std::string path = m_dir.path() + "/Glimra shots/it's \"$(touch pwned)\"; `id` *.png";
    for (auto kind : {platform::OpenAs::Folder, platform::OpenAs::TextFile}) {
        std::filesystem::remove(log());
        m_desktop.open_path(path, kind);
        ASSERT_TRUE(spin_until([&] { return std::filesystem::exists(log()); }));
        EXPECT_EQ(read_file(log()), "1\n" + path + "\n");
    }
    EXPECT_FALSE(std::filesystem::exists("pwned"));
    EXPECT_FALSE(std::filesystem::exists(m_dir.file("pwned")));
}

TEST_F(DesktopOpenPath, LeavesNoZombieBehind) {
    m_desktop.open_path(m_dir.path(), platform::OpenAs::Folder);
    ASSERT_TRUE(spin_until([&] { return std::filesystem::exists(log()); }));
    spin_for(200ms);  // time for the stand-in to end after writing
    EXPECT_TRUE(zombie_children().empty());
}

TEST_F(DesktopOpenPath, KeepsTheProgramsOwnVariablesFromTheOpener) {
    setenv("GLIMRA_TEST_OWN", "program", 1);
    setenv("GLIMRA_TEST_USERS", "user", 1);
    platform::x11::X11Desktop desktop({"GLIMRA_TEST_OWN"});
    desktop.open_path(m_dir.path(), platform::OpenAs::Folder);
    ASSERT_TRUE(spin_until([&] { return std::filesystem::exists(log()); }));
    const std::string env = "\n" + read_file(log() + ".env");
    EXPECT_EQ(env.find("\nGLIMRA_TEST_OWN="), std::string::npos);
    EXPECT_NE(env.find("\nGLIMRA_TEST_USERS=user\n"), std::string::npos);
    EXPECT_NE(env.find("\nPATH=" + m_dir.file("bin") + ":"), std::string::npos);
    EXPECT_STREQ(std::getenv("GLIMRA_TEST_OWN"), "program");  // the program keeps its own
    unsetenv("GLIMRA_TEST_OWN");
    unsetenv("GLIMRA_TEST_USERS");
}

TEST_F(DesktopOpenPath, WithoutXdgOpenNothingHappens) {
    setenv("PATH", m_dir.file("nothing-here").c_str(), 1);
    m_desktop.open_path(m_dir.path(), platform::OpenAs::Folder);
    spin_for(100ms);
    EXPECT_FALSE(std::filesystem::exists(log()));
}

}  // namespace
}  // namespace glimra::test
