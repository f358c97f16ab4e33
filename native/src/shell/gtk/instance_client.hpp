// SPDX-License-Identifier: MIT
#pragma once
// The asking side of the single instance: finding the private folder and telling a running
// copy to capture. Needs GLib only, not GTK, so a second start can do it before any toolkit
// is loaded.
#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <unistd.h>

#include <sys/un.h>

namespace glimra::shell::gtk {

namespace instance_protocol {
inline constexpr std::string_view request_line = "capture";
inline constexpr std::string_view ack_line = "ok\n";
// Said to a client dropped to make room for a newer one.
inline constexpr std::string_view busy_line = "busy\n";
// `glimra --settings`: the running copy opens its settings page.
inline constexpr std::string_view settings_line = "settings";
// The protocol is one short line; anything longer is not from a copy of Glimra.
inline constexpr std::size_t max_line = 64;
// `glimra capture`: this word, the request's JSON and a newline. The copy answers ack_line at
// once, then, once the capture is done, the answer's JSON on a line, the bytes that go to
// standard output after it, and closes.
inline constexpr std::string_view capture_request_word = "capture-request ";
// A request names paths, which may be long; still bounded.
inline constexpr std::size_t max_request_line = 16384;
}  // namespace instance_protocol

// One file descriptor, closed when its owner goes.
class Fd {
public:
    explicit Fd(int fd) : m_fd(fd) {}
    Fd(Fd&& other) noexcept : m_fd(other.release()) {}
    ~Fd() {
        if (m_fd >= 0) ::close(m_fd);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    [[nodiscard]] int get() const { return m_fd; }
    int release() { return std::exchange(m_fd, -1); }

private:
    int m_fd;
};

// "<runtime dir>/glimra", created 0700; refused when another user owns it or others may enter.
std::expected<std::string, std::string> private_runtime_folder();

// The socket's path in that folder; refused when too long for a Unix socket address.
std::expected<std::string, std::string> instance_socket_path(const std::string& dir);

// True when a running copy listening on `path` took the request; false when nobody listens
// (none, or a stale socket). Every wait is bounded.
std::expected<bool, std::string> tell_running_copy(const std::string& path);

// Tells a running copy to capture, without claiming anything: true when one took it.
std::expected<bool, std::string> tell_running_copy();
// Tells it `line` instead of "capture".
std::expected<bool, std::string> tell_running_copy_line(std::string_view line);

// A running copy's answer to a capture request: its line (without the newline) and the bytes
// after it.
struct RequestAnswer {
    std::string line;
    std::vector<std::uint8_t> tail;
};

// Hands `request_json` to a running copy and waits for its answer, as long as the capture
// takes (an interactive one waits for the user); nullopt when no copy runs.
std::expected<std::optional<RequestAnswer>, std::string> send_capture_request(
    const std::string& request_json);

std::string errno_text(const std::string& what);
sockaddr_un socket_address(const std::string& path);

}  // namespace glimra::shell::gtk
