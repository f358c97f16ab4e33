// SPDX-License-Identifier: MIT
// One running copy per user: a second start reaches the first and ends with 0.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <thread>
#include <vector>

#include "shell/gtk/gtk_shell.hpp"
#include "shell/gtk/gtk_shell_testing.hpp"
#include "shell/gtk/instance_client.hpp"
#include "shell_fixture.hpp"

namespace glimra::shell_test {
namespace {

constexpr const char* child_flag = "GLIMRA_SHELL_TEST_SECOND_START";

std::string folder() {
    return std::string(g_get_user_runtime_dir()) + "/glimra";
}
std::string socket_path() {
    return folder() + "/instance.sock";
}

std::unique_ptr<shell::Shell> make_shell() {
    auto made = shell::gtk::testing::make_shell(0, nullptr, {});
    EXPECT_TRUE(made) << (made ? "" : made.error());
    return made ? std::move(*made) : nullptr;
}

// Starts `argv` (no shell) with the child flag set; the exit code once it ended, else -1.
class Process {
public:
    explicit Process(const std::vector<std::string>& argv) {
        std::vector<char*> args;
        for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        m_pid = fork();
        if (m_pid == 0) {
            setenv(child_flag, "1", 1);
            execv(args[0], args.data());
            _exit(127);
        }
    }
    ~Process() {
        if (m_pid > 0 && m_status < 0) {
            kill(m_pid, SIGKILL);
            waitpid(m_pid, nullptr, 0);
        }
    }
    bool ended() {
        int status = 0;
        if (m_status < 0 && waitpid(m_pid, &status, WNOHANG) == m_pid) {
            m_status = WIFEXITED(status) ? WEXITSTATUS(status) : 128;
        }
        return m_status >= 0;
    }
    int status() const { return m_status; }

private:
    pid_t m_pid = -1;
    int m_status = -1;
};

std::string self_path() {
    return std::filesystem::read_symlink("/proc/self/exe").string();
}

// Run in the child: a second copy of the shell finds the first, tells it, and is told to end.
TEST(ShellSingleInstanceChild, SecondStart) {
    if (!std::getenv(child_flag)) GTEST_SKIP() << "runs only as the second start";
    auto shell = make_shell();
    ASSERT_TRUE(shell);
    bool called = false;
    auto claimed = shell->claim_single_instance([&] { called = true; });
    ASSERT_TRUE(claimed) << claimed.error();
    EXPECT_FALSE(*claimed);
    EXPECT_FALSE(called);
}

class ShellSingleInstance : public ::testing::Test {
protected:
    void SetUp() override {
        if (std::getenv(child_flag)) GTEST_SKIP() << "the child runs only its own test";
    }

    // Claims as the first copy, starts `argv` as the second, waits for both ends.
    void expect_second_start_reaches_first(const std::vector<std::string>& argv) {
        auto shell = make_shell();
        ASSERT_TRUE(shell);
        int calls = 0;
        auto claimed = shell->claim_single_instance([&] { ++calls; });
        ASSERT_TRUE(claimed) << claimed.error();
        ASSERT_TRUE(*claimed);
        Process second(argv);
        ASSERT_TRUE(spin_until([&] { return second.ended() && calls > 0; }, 30s))
            << "ended " << second.ended() << ", calls " << calls;
        EXPECT_EQ(second.status(), 0);
        EXPECT_EQ(calls, 1);
    }
};

TEST_F(ShellSingleInstance, ASecondShellReachesTheFirstAndIsToldToEnd) {
    expect_second_start_reaches_first(
        {self_path(), "--gtest_filter=ShellSingleInstanceChild.SecondStart"});
}

TEST_F(ShellSingleInstance, ASecondStartOfTheProgramReachesTheFirstAndExitsZero) {
    if (!std::filesystem::exists(GLIMRA_BINARY)) GTEST_SKIP() << GLIMRA_BINARY " is not built";
    expect_second_start_reaches_first({GLIMRA_BINARY});
}

TEST_F(ShellSingleInstance, AStaleSocketIsTakenOver) {
    {
        // A copy that died without cleaning up leaves its socket file behind.
        std::filesystem::create_directories(folder());
        ASSERT_TRUE(std::filesystem::is_directory(folder())) << folder();
        ASSERT_EQ(chmod(folder().c_str(), 0700), 0) << std::strerror(errno);
        const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        std::strcpy(addr.sun_path, socket_path().c_str());
        unlink(addr.sun_path);
        ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
        close(fd);
        ASSERT_TRUE(std::filesystem::exists(socket_path()));
    }
    auto shell = make_shell();
    ASSERT_TRUE(shell);
    auto claimed = shell->claim_single_instance([] {});
    ASSERT_TRUE(claimed) << claimed.error();
    EXPECT_TRUE(*claimed);
    shell.reset();
    EXPECT_FALSE(std::filesystem::exists(socket_path())) << "the socket outlived its copy";
}

TEST_F(ShellSingleInstance, AFolderOthersMayEnterIsRefused) {
    std::filesystem::create_directories(folder());
    ASSERT_EQ(chmod(folder().c_str(), 0755), 0);
    auto shell = make_shell();
    ASSERT_TRUE(shell);
    auto claimed = shell->claim_single_instance([] {});
    chmod(folder().c_str(), 0700);
    ASSERT_FALSE(claimed);
    EXPECT_NE(claimed.error().find("refusing " + folder()), std::string::npos) << claimed.error();
}

// Run in the child: next to a copy that never answers, while another start holds the lock.
TEST(ShellSingleInstanceChild, NextToAStuckCopy) {
    if (!std::getenv(child_flag)) GTEST_SKIP() << "runs only as the second start";
    auto shell = make_shell();
    auto claimed = shell->claim_single_instance([] {});
    ASSERT_FALSE(claimed);
    EXPECT_EQ(claimed.error(),
              "the running copy of Glimra does not answer on " + socket_path() + " (waited 3 s)");
}

// A listening socket at the instance's place that never accepts, as a stopped copy's.
class StuckCopy {
public:
    StuckCopy() : m_fd(socket(AF_UNIX, SOCK_STREAM, 0)) {
        std::filesystem::create_directories(folder());
        chmod(folder().c_str(), 0700);
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        std::strcpy(addr.sun_path, socket_path().c_str());
        unlink(addr.sun_path);
        EXPECT_EQ(bind(m_fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
        EXPECT_EQ(listen(m_fd, 4), 0);
    }
    ~StuckCopy() {
        close(m_fd);
        unlink(socket_path().c_str());
    }
    StuckCopy(const StuckCopy&) = delete;
    StuckCopy& operator=(const StuckCopy&) = delete;
    [[nodiscard]] int fd() const { return m_fd; }

private:
    int m_fd;
};

// A raw local client of the instance socket, as any program of the user could open.
class RawClient {
public:
    // Connected once the running copy has taken it from its queue; the loop must run.
    RawClient() : m_fd(socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0)) {
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        std::strcpy(addr.sun_path, socket_path().c_str());
        spin_until([&] {
            m_connected = connect(m_fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
            return m_connected || errno != EAGAIN;
        });
    }
    ~RawClient() { close(m_fd); }
    RawClient(const RawClient&) = delete;
    RawClient& operator=(const RawClient&) = delete;
    bool connected() const { return m_connected; }
    void send_text(const std::string& text) {
        (void)::send(m_fd, text.data(), text.size(), MSG_NOSIGNAL);
    }
    // True once the other end has closed this connection.
    bool dropped() {
        char c;
        const ssize_t n = recv(m_fd, &c, 1, 0);
        return n == 0 || (n < 0 && errno != EAGAIN);
    }
    std::string answer() {
        char buffer[16] = {};
        const ssize_t n = recv(m_fd, buffer, sizeof buffer, 0);
        return n > 0 ? std::string(buffer, static_cast<std::size_t>(n)) : std::string();
    }

private:
    int m_fd;
    bool m_connected = false;
};

TEST_F(ShellSingleInstance, IdleLongAndManyClientsAreDroppedAndASecondStartStillGetsThrough) {
    auto shell = make_shell();
    ASSERT_TRUE(shell);
    int calls = 0;
    auto claimed = shell->claim_single_instance([&] { ++calls; });
    ASSERT_TRUE(claimed && *claimed);

    RawClient idle;
    RawClient long_line;
    RawClient wrong;
    ASSERT_TRUE(idle.connected() && long_line.connected() && wrong.connected());
    long_line.send_text(std::string(1 << 20, 'x'));  // no line end, far beyond a line
    wrong.send_text("capture please\n");
    std::vector<std::unique_ptr<RawClient>> crowd;
    for (int i = 0; i < 100; ++i) crowd.push_back(std::make_unique<RawClient>());

    EXPECT_TRUE(spin_until([&] { return long_line.dropped() && wrong.dropped(); }));
    EXPECT_TRUE(spin_until([&] { return idle.dropped(); })) << "an idle client is kept";
    EXPECT_EQ(calls, 0);

    RawClient good;
    good.send_text("capture\n");
    std::string answer;
    EXPECT_TRUE(spin_until([&] { return !(answer += good.answer()).empty(); }));
    EXPECT_EQ(answer, "ok\n");
    EXPECT_EQ(calls, 1);
}

TEST_F(ShellSingleInstance, IdleClientsBeyondTheCapMakeRoomAndTheProgramsStartGetsThrough) {
    if (!std::filesystem::exists(GLIMRA_BINARY)) GTEST_SKIP() << GLIMRA_BINARY " is not built";
    auto shell = make_shell();
    ASSERT_TRUE(shell);
    int calls = 0;
    auto claimed = shell->claim_single_instance([&] { ++calls; });
    ASSERT_TRUE(claimed && *claimed);
    // 40 idle connections: the 8 oldest are told the copy is busy as the newer ones come.
    std::vector<std::unique_ptr<RawClient>> crowd;
    for (int i = 0; i < 40; ++i) crowd.push_back(std::make_unique<RawClient>());
    for (int i = 0; i < 8; ++i) {
        std::string answer;
        ASSERT_TRUE(spin_until([&] { return !(answer += crowd[i]->answer()).empty(); })) << i;
        EXPECT_EQ(answer, "busy\n") << i;
    }
    // 32 idle ones are held now: a compositor's key binding still gets its capture.
    Process start({GLIMRA_BINARY, "--capture"});
    ASSERT_TRUE(spin_until([&] { return start.ended() && calls > 0; }, 30s))
        << "ended " << start.ended() << ", calls " << calls;
    EXPECT_EQ(start.status(), 0);
    EXPECT_EQ(calls, 1);
}

TEST_F(ShellSingleInstance, AStartToldTheCopyIsBusySaysBusy) {
    StuckCopy copy;
    std::thread answering([&] {
        const int client = accept(copy.fd(), nullptr, nullptr);
        (void)::send(client, "busy\n", 5, MSG_NOSIGNAL);
        close(client);
    });
    const auto told = shell::gtk::tell_running_copy(socket_path());
    answering.join();
    ASSERT_FALSE(told.has_value());
    EXPECT_EQ(told.error(), "the running copy of Glimra is busy on " + socket_path() +
                                " (too many other connections); try again");
}

TEST_F(ShellSingleInstance, StartsNextToAStuckCopyDoNotWaitForEachOther) {
    StuckCopy copy;
    // Another start holds the lock the whole time, as one waiting on the stuck copy would.
    const int lock = open((folder() + "/instance.lock").c_str(), O_RDWR | O_CREAT, 0600);
    ASSERT_EQ(flock(lock, LOCK_EX), 0);
    Process start({self_path(), "--gtest_filter=ShellSingleInstanceChild.NextToAStuckCopy"});
    EXPECT_TRUE(spin_until([&] { return start.ended(); }, 20s)) << "it waited for the lock";
    EXPECT_EQ(start.status(), 0);
    close(lock);
}

TEST_F(ShellSingleInstance, ASecondStartNextToACopyThatDoesNotAnswerSaysSoInBoundedTime) {
    std::filesystem::create_directories(folder());
    chmod(folder().c_str(), 0700);
    // Listening but never answering, as a copy stuck in a long call would.
    const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::strcpy(addr.sun_path, socket_path().c_str());
    unlink(addr.sun_path);
    ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    ASSERT_EQ(listen(fd, 4), 0);
    auto shell = make_shell();
    ASSERT_TRUE(shell);
    auto claimed = shell->claim_single_instance([] {});
    close(fd);
    unlink(addr.sun_path);
    ASSERT_FALSE(claimed);
    EXPECT_EQ(claimed.error(),
              "the running copy of Glimra does not answer on " + socket_path() + " (waited 3 s)");
}

}  // namespace
}  // namespace glimra::shell_test
