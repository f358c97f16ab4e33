// SPDX-License-Identifier: MIT
// "Open with" on the fake desktop with real files: private, named by the program, removed
// at the end and at the next start after a crash.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "pin_fixture.hpp"

using namespace glimra;
using glimra::apptest::PinTest;
namespace fs = std::filesystem;

namespace {

// These tests send the open_with command through a headless shell and then look at the real files
// it leaves in the fake desktop's handoff folder. The fixture points that folder into a temporary
// directory of this process before the base set-up runs. The last test starts the app itself,
// because its leftover files must be on disk before the start.
std::vector<std::uint8_t> read_file(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

class OpenWithTest : public PinTest {
protected:
    void SetUp() override {
        dir = fs::path(::testing::TempDir()) / ("glimra-handoff-" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
        // Only the parent exists at this point. "Glimra" itself is left for the program to create,
        // so the 0700 mode checked later is the program's doing.
        fake.desktop.handoff = (dir / "Glimra").string();
        PinTest::SetUp();
    }
    void TearDown() override {
        PinTest::TearDown();
        fs::remove_all(dir);
    }
    fs::path dir;
};

TEST_F(OpenWithTest, TheImageGoesToAPrivateFileOfOursThatTheViewerGetsAndThatGoesAtTheEnd) {
    ASSERT_EQ(shell.invoke("open_with", png).value(), nullptr);
    EXPECT_TRUE(overlay_hidden_and_told());
    const auto opened = fake.desktop.files_opened();
    ASSERT_EQ(opened.size(), 1u);
    const fs::path file = opened[0];
    EXPECT_EQ(file.parent_path(), dir / "Glimra");
    EXPECT_TRUE(file.filename().string().starts_with("Glimra 2")) << file;
    struct stat st {};
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    // The mask drops the file type bits and keeps the permissions with setuid, setgid and sticky:
    // 0100600 becomes 0600.
    EXPECT_EQ(st.st_mode & 07777, 0600u);
    struct stat folder {};
    ASSERT_EQ(::stat(file.parent_path().c_str(), &folder), 0);
    EXPECT_EQ(folder.st_mode & 07777, 0700u);
    EXPECT_EQ(core::decode_png(read_file(file)).value().pixels, image.pixels);

    // A second one in the same second gets a name of its own.
    app::capture_flow(*app);
    shell.invoke("overlay_ready");
    ASSERT_TRUE(shell.invoke("open_with", png).has_value());
    ASSERT_EQ(fake.desktop.files_opened().size(), 2u);
    EXPECT_NE(fake.desktop.files_opened()[1], opened[0]);

    // Tasks of the shell may still refer to the app, so they end before it is destroyed.
    shell.shut_down();
    app.reset();
    EXPECT_FALSE(fs::exists(file));
    // is_empty throws on a missing path, so this also requires that the folder itself stays.
    EXPECT_TRUE(fs::is_empty(dir / "Glimra"));
}

TEST_F(OpenWithTest, AViewerThatCannotStartLeavesNoFileAndTheOverlayBack) {
    fake.desktop.open_file_error = "could not start xdg-open: no such file";
    EXPECT_EQ(shell.invoke("open_with", png).error(), "could not start xdg-open: no such file");
    EXPECT_TRUE(shell.window("overlay")->visible);
    EXPECT_TRUE(fs::is_empty(dir / "Glimra"));

    // A folder that is not ours to use is refused, nothing written.
    fake.desktop.open_file_error.reset();
    fs::remove_all(dir / "Glimra");
    // The link leads to a real directory of the same user, so a check that followed it would find
    // nothing wrong; the link itself has to be noticed.
    fs::create_directory_symlink(dir, dir / "Glimra");
    const auto refused = shell.invoke("open_with", png);
    ASSERT_FALSE(refused.has_value());
    EXPECT_NE(refused.error().find("not a folder of this user's own"), std::string::npos)
        << refused.error();
    EXPECT_TRUE(fake.desktop.files_opened().empty());
}

TEST(HandoffStart, FilesACrashedRunLeftAreRemovedAtStartAndNothingElse) {
    const fs::path dir =
        fs::path(::testing::TempDir()) / ("glimra-stale-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    // "Glimra.png" shares the prefix but has no time stamp, so matching on the prefix alone would
    // delete too much.
    for (const char* name : {"Glimra 2025-03-07 14-05-09.png", "Glimra 2025-03-07 14-05-09 (3).png",
                             "notes.txt", "Glimra.png"}) {
        std::ofstream(dir / name) << "x";
    }
    platform::fake::FakePlatform fake;
    fake.desktop.handoff = dir.string();
    shell::headless::HeadlessShell shell;
    auto app = app::start(shell, fake.services());
    ASSERT_TRUE(app.has_value());
    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator(dir)) left.push_back(entry.path().filename());
    // Directory iteration has no set order; sorted, "G" comes before "n".
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"Glimra.png", "notes.txt"}));

    // A second copy of the program leaves the running one's files alone.
    std::ofstream(dir / "Glimra 2025-03-07 14-05-10.png") << "x";
    platform::fake::FakePlatform fake2;
    fake2.desktop.handoff = dir.string();
    shell::headless::HeadlessShell second;
    second.other_instance_running = true;
    // A null value is not an error: the start succeeded but there is no app to run.
    EXPECT_EQ(app::start(second, fake2.services()).value(), nullptr);
    EXPECT_TRUE(fs::exists(dir / "Glimra 2025-03-07 14-05-10.png"));
    shell.shut_down();
    fs::remove_all(dir);
}

}  // namespace
