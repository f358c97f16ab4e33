// SPDX-License-Identifier: MIT
// Saving never loses the old file or leaves a part of the new one: a full disk (a tiny tmpfs
// of its own), a kill in the middle of the write, and a link at the target, with real files.
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/replace_file.hpp"

namespace fs = std::filesystem;
using glimra::platform::replace_file;

namespace {

std::vector<std::uint8_t> read_file(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

void write_plain(const fs::path& p, const std::vector<std::uint8_t>& bytes) {
    std::ofstream(p, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
}

std::vector<std::uint8_t> filled(std::size_t size, std::uint8_t value) {
    return std::vector<std::uint8_t>(size, value);
}

// Names in `dir`: after any save, only the target may be there, never a temporary.
std::vector<std::string> names_in(const fs::path& dir) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename());
    std::sort(names.begin(), names.end());
    return names;
}

class ReplaceFile : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::path(::testing::TempDir()) / ("glimra-replace-" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
    fs::path dir;
};

// Makes `dir` a 64 KiB tmpfs in a mount namespace of this child process only. As root that
// is a plain unshare; otherwise a user namespace maps us to root inside.
bool small_disk_at(const fs::path& dir) {
    const uid_t uid = ::getuid();
    const gid_t gid = ::getgid();
    if (::unshare(CLONE_NEWNS) != 0) {
        if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) return false;
        std::ofstream("/proc/self/setgroups") << "deny";
        std::ofstream("/proc/self/uid_map") << "0 " << uid << " 1";
        std::ofstream("/proc/self/gid_map") << "0 " << gid << " 1";
    }
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) return false;
    return ::mount("glimra-test", dir.c_str(), "tmpfs", 0, "size=64k,mode=0777") == 0;
}

constexpr int cannot_mount = 77;

}  // namespace

TEST_F(ReplaceFile, AFullDiskLeavesTheOldFileWholeAndNoTemporary) {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The child checks and answers with its exit code: 0 passes, 77 cannot mount.
        if (!small_disk_at(dir)) ::_exit(cannot_mount);
        const fs::path target = dir / "shot.png";
        const auto big = filled(200 * 1024, 1);
        auto fresh = replace_file(target, big);
        if (fresh || fresh.error() != "No space left on device") ::_exit(1);
        if (!fs::is_empty(dir)) ::_exit(2);  // no part of it under any name

        const auto old = filled(20 * 1024, 2);
        write_plain(target, old);
        auto over = replace_file(target, big);
        if (over || over.error() != "No space left on device") ::_exit(3);
        if (read_file(target) != old) ::_exit(4);
        if (names_in(dir) != std::vector<std::string>{"shot.png"}) ::_exit(5);

        // What fits beside the old file is saved as before.
        const auto small = filled(8 * 1024, 3);
        if (!replace_file(target, small) || read_file(target) != small) ::_exit(6);
        ::_exit(names_in(dir) == std::vector<std::string>{"shot.png"} ? 0 : 7);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == cannot_mount) {
        GTEST_SKIP() << "no small tmpfs could be mounted here (needs root or user namespaces)";
    }
    EXPECT_EQ(WEXITSTATUS(status), 0) << "failed check " << WEXITSTATUS(status);
}

TEST_F(ReplaceFile, AKillInTheMiddleLeavesTheOldFileOrNone) {
    const auto old = filled(4096, 9);
    const auto big = filled(5 << 20, 4);  // several chunks
    for (const bool had_old : {false, true}) {
        SCOPED_TRACE(had_old ? "overwrite" : "new file");
        const fs::path target = dir / (had_old ? "old.png" : "new.png");
        if (had_old) write_plain(target, old);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            (void)replace_file(target, big, [](std::size_t written) {
                if (written >= (2u << 20)) ::raise(SIGKILL);
            });
            ::_exit(0);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status));
        if (had_old) {
            EXPECT_EQ(read_file(target), old);
        } else {
            EXPECT_FALSE(fs::exists(target));
        }
    }
}

TEST_F(ReplaceFile, ALinkAtTheTargetIsReplacedNotFollowed) {
    const fs::path elsewhere = dir / "elsewhere.txt";
    const auto kept = filled(10, 5);
    write_plain(elsewhere, kept);
    const fs::path target = dir / "shot.png";
    fs::create_symlink(elsewhere, target);
    const auto bytes = filled(100, 6);
    ASSERT_TRUE(replace_file(target, bytes));
    EXPECT_FALSE(fs::is_symlink(target));
    EXPECT_EQ(read_file(target), bytes);
    EXPECT_EQ(read_file(elsewhere), kept);
    EXPECT_EQ(names_in(dir), (std::vector<std::string>{"elsewhere.txt", "shot.png"}));
}

TEST_F(ReplaceFile, NewFilesGetANormalModeAndOldOnesKeepTheirs) {
    const mode_t mask = ::umask(022);
    ASSERT_TRUE(replace_file(dir / "new.png", filled(3, 1)));
    EXPECT_EQ(fs::status(dir / "new.png").permissions(), fs::perms(0644));

    write_plain(dir / "mine.png", filled(3, 1));
    fs::permissions(dir / "mine.png", fs::perms(0600));
    ASSERT_TRUE(replace_file(dir / "mine.png", filled(5, 2)));
    EXPECT_EQ(fs::status(dir / "mine.png").permissions(), fs::perms(0600));
    EXPECT_EQ(read_file(dir / "mine.png"), filled(5, 2));
    ::umask(mask);

    // An empty image is an empty file, as before.
    ASSERT_TRUE(replace_file(dir / "empty.png", {}));
    EXPECT_EQ(fs::file_size(dir / "empty.png"), 0u);
}

TEST_F(ReplaceFile, FailuresAnswerTheSystemsMessageAndLeaveNothing) {
    EXPECT_EQ(replace_file(dir / "missing" / "x.png", filled(3, 1)).error(),
              "No such file or directory");
    fs::create_directory(dir / "a folder.png");
    EXPECT_EQ(replace_file(dir / "a folder.png", filled(3, 1)).error(), "Is a directory");
    EXPECT_EQ(names_in(dir), std::vector<std::string>{"a folder.png"});
}
