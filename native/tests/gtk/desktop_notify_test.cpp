// SPDX-License-Identifier: MIT
// Desktop notifications, received by a notification server of the test's own.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>
#include <future>
#include <sstream>

#include "desktop_test_support.hpp"
#include "platform/x11/x11_desktop.hpp"

namespace glimra::test {
namespace {

// Sends notifications through X11Desktop to a small Python server and checks what that server
// received. Each test starts its own server as a child process and goes on only when it owns the
// bus name, so no note is sent too early. The server writes one JSON line per note to a file in
// the test's folder, and the tests poll that file through received(). The tag test also follows
// the ids from note to note.
constexpr const char* server_name = "org.freedesktop.Notifications";

class DesktopNotify : public ::testing::Test {
protected:
    void SetUp() override {
        ensure_gtk();
        // A server already on the bus would take the notes itself, and the wait below would
        // succeed before the test's own server was up.
        ASSERT_FALSE(name_has_owner(server_name));
        m_server = std::make_unique<ChildProcess>(std::vector<std::string>{
            system_python, repo_path("tests/tray/notification_server.py"), received_file()});
        ASSERT_TRUE(spin_until([] { return name_has_owner(server_name); }));
    }

    std::string received_file() const { return m_dir.file("received.jsonl"); }

    // Reads the whole file again on each try, so the list is cleared first. When the wait runs out
    // it returns what it has, so callers check the size before indexing.
    std::vector<nlohmann::json> received(std::size_t count) {
        std::vector<nlohmann::json> lines;
        spin_until([&] {
            std::istringstream in(read_file(received_file()));
            lines.clear();
            for (std::string line; std::getline(in, line);) {
                lines.push_back(nlohmann::json::parse(line));
            }
            return lines.size() >= count;
        });
        return lines;
    }

    // Declared before m_server and so destroyed after it: the folder outlasts the server that
    // writes there.
    TempDir m_dir;
    std::unique_ptr<ChildProcess> m_server;
    platform::x11::X11Desktop m_desktop;
};

TEST_F(DesktopNotify, SendsTheSummaryAndBodyAsGlimra) {
    m_desktop.notify("Saved", "Glimra 2025-03-07 14-05-09.png");
    const auto lines = received(1);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0]["app"], "Glimra");
    EXPECT_EQ(lines[0]["summary"], "Saved");
    EXPECT_EQ(lines[0]["body"], "Glimra 2025-03-07 14-05-09.png");
    // Id 0 replaces no earlier note, and a timeout of -1 leaves the duration to the server.
    EXPECT_EQ(lines[0]["replaces"], 0);
    EXPECT_EQ(lines[0]["timeout"], -1);
    EXPECT_TRUE(lines[0]["actions"].empty());
}

TEST_F(DesktopNotify, WorksFromAWorkerAndMendsTextThatIsNotUtf8) {
    // A file name in another encoding must not break the D-Bus message.
    auto sent = std::async(std::launch::async,
                           [&] { m_desktop.notify("Save failed", "/home/x/caf\xe9.png"); });
    // Blocks without running the main loop, so a notify() that waited for this thread would hang
    // here.
    sent.wait();
    const auto lines = received(1);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0]["summary"], "Save failed");
    // The byte e9 opens a longer UTF-8 sequence, but a dot follows. That one byte becomes U+FFFD,
    // encoded as ef bf bd, and the rest is kept.
    EXPECT_EQ(lines[0]["body"], "/home/x/caf\xef\xbf\xbd.png");
}

TEST_F(DesktopNotify, TaggedNotesReplaceTheLastOfTheirTagAndExpire) {
    using platform::Notification;
    m_desktop.notify_replacing({.tag = "copy",
                                .summary = "Glimra",
                                .body = "Copied 1 x 1",
                                .expire = std::chrono::seconds(3)});
    // From a worker, at once: a note sent before the last one's id came back waits for it
    // (and a newer one takes its place there), so each shown note names the one before.
    auto sent = std::async(std::launch::async, [&] {
        m_desktop.notify_replacing({.tag = "copy", .summary = "Glimra", .body = "Copied 2 x 2"});
        m_desktop.notify_replacing({.tag = "copy", .summary = "Glimra", .body = "Copied 3 x 3"});
    });
    sent.wait();
    m_desktop.notify_replacing({.tag = "other", .summary = "Glimra", .body = "elsewhere"});
    std::vector<nlohmann::json> lines;
    // Waits for the last note of each tag and not for a number of lines, because "Copied 2 x 2"
    // may be replaced before it is sent. There can be three lines or four.
    ASSERT_TRUE(spin_until([&] {
        lines = received(1);
        return std::ranges::count_if(lines, [](const auto& l) {
                   return l["body"] == "Copied 3 x 3" || l["body"] == "elsewhere";
               }) == 2;
    }));
    // The server answers the n-th call it gets with id n.
    int previous_copy = 0;
    std::vector<std::string> copies;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (lines[i]["body"] == "elsewhere") {
            EXPECT_EQ(lines[i]["replaces"], 0);
            continue;
        }
        // If "elsewhere" comes second, the copies have ids 1 and 3, and the later one must name 1.
        // The other tag leaves previous_copy alone.
        EXPECT_EQ(lines[i]["replaces"], previous_copy) << lines[i]["body"];
        previous_copy = static_cast<int>(i + 1);
        copies.push_back(lines[i]["body"]);
    }
    // Only the first note sets a time: 3 seconds become 3000 ms. Whichever note comes second has
    // none.
    EXPECT_EQ(lines[0]["timeout"], 3000);
    EXPECT_EQ(lines[1]["timeout"], -1);
    ASSERT_GE(copies.size(), 2u);
    EXPECT_EQ(copies.front(), "Copied 1 x 1");
    EXPECT_EQ(copies.back(), "Copied 3 x 3");
}

TEST_F(DesktopNotify, WithoutAServerNothingHappens) {
    m_server->stop();
    // The note must not be sent while the bus still lists the old owner.
    ASSERT_TRUE(spin_until([] { return !name_has_owner(server_name); }));
    m_desktop.notify("Saved", "nobody listens");
    spin_for(100ms);
    // Holds only as long as the server creates its file no earlier than the first note.
    EXPECT_FALSE(std::filesystem::exists(received_file()));
}

}  // namespace
}  // namespace glimra::test
