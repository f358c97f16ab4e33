// SPDX-License-Identifier: MIT
// Where the program saves and logs: the XDG folders as X11Desktop reports them.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <iostream>

#include "desktop_test_support.hpp"
#include "platform/x11/x11_desktop.hpp"

namespace glimra::test {
namespace {

namespace fs = std::filesystem;

// Sets environment variables for one scope and puts the old values back.
class EnvScope {
public:
    void set(const char* name, const char* value) {
        const char* old = std::getenv(name);
        // The old value is copied before the change, since setenv may invalidate the pointer from
        // getenv. An unset variable is kept as nullopt, which differs from one set to an empty
        // string.
        m_saved.emplace_back(name, old != nullptr ? std::optional<std::string>(old) : std::nullopt);
        if (value != nullptr) {
            setenv(name, value, 1);
        } else {
            unsetenv(name);
        }
    }
    ~EnvScope() {
        // Goes backwards so that the oldest value wins when a name was set twice: from a to b to
        // c, the saved values are a and b, and undoing restores b, then a.
        for (auto it = m_saved.rbegin(); it != m_saved.rend(); ++it) {
            if (it->second) {
                setenv(it->first.c_str(), it->second->c_str(), 1);
            } else {
                unsetenv(it->first.c_str());
            }
        }
    }

private:
    std::vector<std::pair<std::string, std::optional<std::string>>> m_saved;
};

// GLib reads the home folder and user-dirs.dirs once per process, so each case runs in a
// process of its own (a death test re-executes this binary) with its own HOME and config.
int pictures_case(bool make_pictures_folder) {
    TempDir home;
    fs::create_directories(home.file("config"));
    // $HOME is written literally, and GLib puts the home folder in its place when it reads the
    // file.
    write_file(home.file("config/user-dirs.dirs"), "XDG_PICTURES_DIR=\"$HOME/Bilder\"\n");
    if (make_pictures_folder) {
        fs::create_directories(home.file("Bilder"));
    }
    // Both variables are set before the first question to GLib, which keeps its first answer. They
    // are not restored because the process ends after this case.
    setenv("HOME", home.path().c_str(), 1);
    setenv("XDG_CONFIG_HOME", home.file("config").c_str(), 1);
    platform::x11::X11Desktop desktop;
    const auto pictures = desktop.pictures_folder();
    const auto expected = make_pictures_folder ? std::optional(home.file("Bilder")) : std::nullopt;
    int failures = 0;
    if (pictures != expected) {
        std::cerr << "pictures: " << pictures.value_or("<none>") << "\n";
        ++failures;
    }
    if (desktop.profile_folder() != home.path()) {
        std::cerr << "profile: " << desktop.profile_folder().value_or("<none>") << "\n";
        ++failures;
    }
    // The count becomes the exit status, so 0 is a pass. The temporary home is removed on return,
    // before std::exit runs.
    return failures;
}

TEST(DesktopFoldersDeathTest, PicturesIsTheXdgPicturesFolderWhenItExists) {
    // Must come before EXPECT_EXIT. The fast style only forks, and the child would inherit
    // whatever GLib had already read.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(std::exit(pictures_case(true)), ::testing::ExitedWithCode(0), "");
}

TEST(DesktopFoldersDeathTest, PicturesIsNoneWhenTheConfiguredFolderIsMissing) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(std::exit(pictures_case(false)), ::testing::ExitedWithCode(0), "");
}

TEST(DesktopFolders, LocalAppDataIsTheXdgStateFolder) {
    platform::x11::X11Desktop desktop;
    // Taken from the desktop itself, so the expected paths hold for whichever home folder the test
    // runs under.
    const std::string home = desktop.profile_folder().value_or("");
    ASSERT_FALSE(home.empty());
    struct Case {
        const char* state_home;
        std::string expected;
    };
    const Case cases[] = {
        {"/var/lib/someone/state", "/var/lib/someone/state"},
        {nullptr, home + "/.local/state"},
        {"", home + "/.local/state"},
        // The XDG rules ignore relative paths.
        {"relative/state", home + "/.local/state"},
    };
    for (const auto& c : cases) {
        // Lives for one case, so each starts from the original environment. The desktop object is
        // shared by the cases, so the variable has to be read again on each call.
        EnvScope env;
        env.set("XDG_STATE_HOME", c.state_home);
        EXPECT_EQ(desktop.local_app_data_folder(), c.expected)
            << "XDG_STATE_HOME=" << (c.state_home ? c.state_home : "<unset>");
    }
}

TEST(DesktopFolders, TempIsTheRuntimeFolder) {
    TempDir runtime;
    EnvScope env;
    env.set("XDG_RUNTIME_DIR", runtime.path().c_str());
    platform::x11::X11Desktop desktop;
    EXPECT_EQ(desktop.temp_folder(), runtime.path());
}

TEST(DesktopFolders, WithoutARuntimeFolderTempIsAPrivateFolderOfItsOwn) {
    // Covers an unset variable, a relative path and an absolute path that does not exist. The cast
    // gives the list one element type, as a bare nullptr beside string literals would not compile.
    for (const char* runtime :
         {static_cast<const char*>(nullptr), "relative", "/nonexistent/run"}) {
        EnvScope env;
        env.set("XDG_RUNTIME_DIR", runtime);
        platform::x11::X11Desktop desktop;
        const std::string temp = desktop.temp_folder();
        ASSERT_FALSE(temp.empty());
        struct stat info {};
        ASSERT_EQ(stat(temp.c_str(), &info), 0) << temp;
        EXPECT_TRUE(S_ISDIR(info.st_mode));
        EXPECT_EQ(info.st_mode & 0777, 0700u) << "only we may write in it";
        EXPECT_EQ(info.st_uid, getuid());
        EXPECT_NE(fs::path(temp).filename(), "glimra") << "a name no one can guess";
        // Asking again must not create a second folder.
        EXPECT_EQ(desktop.temp_folder(), temp) << "the same folder for the whole run";
        // No TempDir of this test holds the folder, so it is removed here.
        fs::remove_all(temp);
    }
}

}  // namespace
}  // namespace glimra::test
