// SPDX-License-Identifier: MIT
// The scroll log with real files: written the way saves are, for this user alone.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include <sys/stat.h>
#include <unistd.h>

#include "app/scroll_log.hpp"
#include "platform/fake/fake_platform.hpp"

namespace fs = std::filesystem;
using namespace glimra;

namespace {

// Runs app::write_scroll_log against a real directory tree and checks what ends up on disk: the
// text, the permission bits and what became of any link in the way. The fixture points the fake
// desktop's app_data at a temporary state folder, so the log lands in state/Glimra. Each test
// arranges that folder by hand, writes, then reads the result back through the two helpers.
std::string read_text(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

unsigned mode_of(const fs::path& p) {
    // lstat does not follow links, so a link left at the path would report its own mode, not its
    // target's.
    struct stat st {};
    EXPECT_EQ(::lstat(p.c_str(), &st), 0) << p;
    return st.st_mode & 07777;
}

class ScrollLog : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test processes running side by side out of each other's folders.
        dir = fs::path(::testing::TempDir()) / ("glimra-scroll-log-" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir / "state");
        fake.desktop.app_data = (dir / "state").string();
    }
    void TearDown() override { fs::remove_all(dir); }

    fs::path dir;
    platform::fake::FakePlatform fake;
};

TEST_F(ScrollLog, ALinkAtTheLogsNameIsReplacedAndWhatItPointsToIsLeftAlone) {
    const fs::path folder = dir / "state" / "Glimra";
    fs::create_directories(folder);
    // Opened up explicitly, so the 0700 check below can pass only if the write itself tightened
    // the folder.
    fs::permissions(folder, fs::perms(0755));
    const fs::path victim = dir / "notes.txt";
    std::ofstream(victim) << "the user's own";
    fs::create_symlink(victim, folder / "scroll-log.txt");

    const std::string lines[] = {"first", "second"};
    app::write_scroll_log(fake.desktop, lines);

    EXPECT_EQ(read_text(victim), "the user's own");
    EXPECT_FALSE(fs::is_symlink(folder / "scroll-log.txt"));
    EXPECT_EQ(read_text(folder / "scroll-log.txt"), "first\nsecond");
    EXPECT_EQ(mode_of(folder / "scroll-log.txt"), 0600u);
    EXPECT_EQ(mode_of(folder), 0700u);  // closed to others as well
    EXPECT_EQ(app::scroll_log_path(fake.desktop), (folder / "scroll-log.txt").string());
}

TEST_F(ScrollLog, AnOpenOldLogBecomesPrivateAndALinkedFolderIsRefused) {
    const fs::path folder = dir / "state" / "Glimra";
    fs::create_directories(folder);
    std::ofstream(folder / "scroll-log.txt") << "old";
    fs::permissions(folder / "scroll-log.txt", fs::perms(0644));
    const std::string lines[] = {"new"};
    app::write_scroll_log(fake.desktop, lines);
    EXPECT_EQ(read_text(folder / "scroll-log.txt"), "new");
    EXPECT_EQ(mode_of(folder / "scroll-log.txt"), 0600u);

    // The folder itself a link elsewhere: nothing is written there.
    fs::remove_all(folder);
    // Starts out empty, so a single file written through the link would show.
    fs::create_directories(dir / "elsewhere");
    fs::create_directory_symlink(dir / "elsewhere", folder);
    app::write_scroll_log(fake.desktop, lines);
    EXPECT_TRUE(fs::is_empty(dir / "elsewhere"));
}

}  // namespace
