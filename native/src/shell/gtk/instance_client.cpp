// SPDX-License-Identifier: MIT
#include "shell/gtk/instance_client.hpp"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>

#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <glib.h>

namespace glimra::shell::gtk {

using namespace instance_protocol;

namespace {

// A second start gives up on a running copy that takes longer than this to answer.
constexpr int answer_timeout_ms = 3000;

// Clamped at 0 because poll() takes a negative timeout as no timeout: a deadline missed by 5 ms
// must give 0, not -5, or the wait would never end.
int remaining_ms(std::chrono::steady_clock::time_point deadline) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    return static_cast<int>(std::max<std::int64_t>(0, left.count()));
}

std::string not_answering(const std::string& path) {
    return "the running copy of Glimra does not answer on " + path + " (waited " +
           std::to_string(answer_timeout_ms / 1000) + " s)";
}

std::string busy(const std::string& path) {
    return "the running copy of Glimra is busy on " + path +
           " (too many other connections); try again";
}

std::expected<void, std::string> check_private(const std::string& dir) {
    struct stat st {};
    // lstat does not follow a symbolic link, so a link in the folder's place fails the S_ISDIR
    // test below even when it points to a private folder.
    if (::lstat(dir.c_str(), &st) != 0) return std::unexpected(errno_text(dir));
    // The mask 077 keeps the group and other bits: 0700 leaves 0 and passes, 0750 leaves 050 and
    // is refused.
    if (!S_ISDIR(st.st_mode) || st.st_uid != ::getuid() || (st.st_mode & 077) != 0) {
        return std::unexpected("refusing " + dir +
                               ": it must be a folder of this user that only they may enter");
    }
    return {};
}

}  // namespace

// Reads errno, so call it straight after the failed call, before anything else can change it.
std::string errno_text(const std::string& what) {
    return what + ": " + std::strerror(errno);
}

// The length is not checked here: `path` and its final NUL must fit in sun_path, which
// instance_socket_path() ensures for the paths it returns.
sockaddr_un socket_address(const std::string& path) {
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
    return addr;
}

namespace {

// Connects, says `line` and waits for the acknowledgement: the connection then, or nullopt when
// nobody listens (none, or a stale socket). Every wait is bounded: a copy that is stuck, or
// whose queue is full, is said so.
std::expected<std::optional<Fd>, std::string> say(const std::string& path,
                                                  const std::string& line) {
    // One deadline covers connecting, sending and the acknowledgement together, so a slow connect
    // leaves less time for the rest.
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(answer_timeout_ms);
    Fd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    if (fd.get() < 0) return std::unexpected(errno_text("socket"));
    const sockaddr_un addr = socket_address(path);
    // A full queue refuses a non-blocking connect with EAGAIN; ask again until the deadline.
    while (::connect(fd.get(), reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0) {
        if (errno == ENOENT || errno == ECONNREFUSED) return std::nullopt;
        if (errno != EAGAIN && errno != EINTR) {
            return std::unexpected(errno_text("could not reach the running copy"));
        }
        if (remaining_ms(deadline) == 0) return std::unexpected(not_answering(path));
        ::poll(nullptr, 0, 20);
    }
    // The kernel reports who holds the other end. This is asked before the first byte is sent, so
    // a request never goes to another user's process.
    ucred peer{};
    socklen_t len = sizeof peer;
    if (::getsockopt(fd.get(), SOL_SOCKET, SO_PEERCRED, &peer, &len) != 0 ||
        peer.uid != ::getuid()) {
        return std::unexpected("the instance socket " + path + " is held by another user");
    }
    std::size_t sent = 0;
    while (sent < line.size()) {
        // A send may take only part of the line: if 4000 of 10000 bytes go, the next round starts
        // at byte 4000. MSG_NOSIGNAL turns a closed peer into an error here instead of a SIGPIPE
        // that would end the process.
        const ssize_t n = ::send(fd.get(), line.data() + sent, line.size() - sent, MSG_NOSIGNAL);
        if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
            pollfd wait{fd.get(), POLLOUT, 0};
            if (::poll(&wait, 1, remaining_ms(deadline)) <= 0) {
                return std::unexpected(not_answering(path));
            }
            continue;
        }
        if (n <= 0) return std::unexpected(errno_text("could not reach the running copy"));
        sent += static_cast<std::size_t>(n);
    }
    // Byte by byte to the line's end: what follows the acknowledgement is the answer's, not
    // ours to eat.
    std::string ack;
    // Reading stops at a newline or at the length of busy_line, the longer of the two replies:
    // "ok\n" ends after 3 bytes, and a reply with no newline after 5.
    while (ack.size() < busy_line.size() && (ack.empty() || ack.back() != '\n')) {
        pollfd wait{fd.get(), POLLIN, 0};
        if (::poll(&wait, 1, remaining_ms(deadline)) <= 0) {
            return std::unexpected(not_answering(path));
        }
        char c = 0;
        const ssize_t n = ::recv(fd.get(), &c, 1, 0);
        if (n < 0 && (errno == EAGAIN || errno == EINTR)) continue;
        // A connection closed early leaves `ack` incomplete, which matches neither reply and ends
        // as not answering.
        if (n <= 0) break;
        ack += c;
    }
    if (ack == busy_line) return std::unexpected(busy(path));
    if (ack != ack_line) return std::unexpected(not_answering(path));
    // release() moves the descriptor into the returned Fd and leaves -1 behind, so the local one
    // does not close it on return.
    return std::optional<Fd>(std::in_place, fd.release());
}

std::expected<std::string, std::string> socket_path() {
    auto dir = private_runtime_folder();
    if (!dir) return std::unexpected(dir.error());
    return instance_socket_path(*dir);
}

}  // namespace

std::expected<bool, std::string> tell_running_copy(const std::string& path) {
    auto said = say(path, std::string(request_line) + "\n");
    if (!said) return std::unexpected(said.error());
    // The acknowledgement is all this caller needs; the connection closes when `said` goes.
    return said->has_value();
}

std::expected<std::optional<RequestAnswer>, std::string> send_capture_request(
    const std::string& request_json) {
    auto path = socket_path();
    if (!path) return std::unexpected(path.error());
    auto said = say(*path, std::string(capture_request_word) + request_json + "\n");
    if (!said) return std::unexpected(said.error());
    if (!*said) return std::nullopt;
    // Borrowed: `said` still owns the descriptor and keeps it open until this function returns.
    const int fd = (*said)->get();
    std::string received;
    char buffer[65536];
    for (;;) {
        pollfd wait{fd, POLLIN, 0};
        // No timeout here, unlike in say(): the copy has already acknowledged the request. The
        // socket is still non-blocking, so this poll is what keeps the loop from spinning.
        if (::poll(&wait, 1, -1) < 0) {
            if (errno == EINTR) continue;
            return std::unexpected(errno_text("the running copy"));
        }
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n < 0 && (errno == EAGAIN || errno == EINTR)) continue;
        if (n < 0) return std::unexpected(errno_text("the running copy"));
        // The copy closing its end marks the end of the answer, since no length is sent ahead of
        // the tail.
        if (n == 0) break;
        received.append(buffer, static_cast<std::size_t>(n));
    }
    // Only the first newline divides the answer, so the tail may hold newlines and any other
    // bytes. From "{}\nAB", `end` is 2, the line is "{}" and the tail is the two bytes of "AB".
    const auto end = received.find('\n');
    if (end == std::string::npos) {
        return std::unexpected(std::string("the running copy of Glimra ended before it answered"));
    }
    RequestAnswer answer;
    answer.line = received.substr(0, end);
    answer.tail.assign(received.begin() + static_cast<std::ptrdiff_t>(end) + 1, received.end());
    return answer;
}

std::expected<std::string, std::string> private_runtime_folder() {
    // Without XDG_RUNTIME_DIR, GLib answers the user's cache folder, which is private too.
    const std::string base = g_get_user_runtime_dir();
    if (g_mkdir_with_parents(base.c_str(), 0700) != 0) return std::unexpected(errno_text(base));
    const std::string dir = base + "/glimra";
    // A folder left by an earlier start is fine, but mkdir did not set its owner or mode, so
    // check_private() examines it either way.
    if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) {
        return std::unexpected(errno_text(dir));
    }
    if (auto ok = check_private(dir); !ok) return std::unexpected(ok.error());
    return dir;
}

std::expected<std::string, std::string> instance_socket_path(const std::string& dir) {
    std::string path = dir + "/instance.sock";
    // Equality is refused too, to leave room for the final NUL: with a sun_path of 108 bytes, a
    // path of 107 passes and one of 108 does not.
    if (path.size() >= sizeof(sockaddr_un::sun_path)) {
        return std::unexpected("the instance socket path is too long: " + path);
    }
    return path;
}

// Pass `line` without a newline: one is added here, and it is what ends the message.
std::expected<bool, std::string> tell_running_copy_line(std::string_view line) {
    auto path = socket_path();
    if (!path) return std::unexpected(path.error());
    auto said = say(*path, std::string(line) + "\n");
    if (!said) return std::unexpected(said.error());
    return said->has_value();
}

std::expected<bool, std::string> tell_running_copy() {
    auto path = socket_path();
    if (!path) return std::unexpected(path.error());
    return tell_running_copy(*path);
}

}  // namespace glimra::shell::gtk
