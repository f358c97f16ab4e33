// SPDX-License-Identifier: MIT
#include "shell/gtk/single_instance.hpp"

#include "shell/gtk/instance_client.hpp"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <utility>

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <glib-unix.h>

namespace glimra::shell::gtk {

namespace {

// A client that has not sent its line by then is dropped, so idle ones cannot pile up.
constexpr guint idle_timeout_ms = 2000;
constexpr std::size_t max_clients = 32;
// While accept fails for want of descriptors, it is tried again after this, doubling.
constexpr guint first_backoff_ms = 50;
constexpr guint last_backoff_ms = 2000;
// Another start holds the lock only from finding no copy until it listens.
constexpr int lock_timeout_ms = 3000;

std::expected<void, std::string> lock_within(int fd, int timeout_ms) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if (errno != EWOULDBLOCK && errno != EINTR) {
            return std::unexpected(errno_text("instance lock"));
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            return std::unexpected("another start of Glimra holds the instance lock (waited " +
                                   std::to_string(timeout_ms / 1000) + " s)");
        }
        ::poll(nullptr, 0, 10);
    }
    return {};
}

}  // namespace

using namespace instance_protocol;

SingleInstance::SingleInstance(std::string path, std::function<void()> on_second_start,
                               InstanceRequestHandler on_request)
    : m_path(std::move(path)),
      m_on_second_start(std::move(on_second_start)),
      m_on_request(std::move(on_request)) {}

std::expected<std::unique_ptr<SingleInstance>, std::string> SingleInstance::claim(
    std::function<void()> on_second_start, InstanceRequestHandler on_request) {
    auto dir = private_runtime_folder();
    if (!dir) return std::unexpected(dir.error());
    auto found = instance_socket_path(*dir);
    if (!found) return std::unexpected(found.error());
    std::string path = std::move(*found);
    // A running copy is asked without the lock: starts next to a copy that is slow to answer
    // each wait their own time, side by side, not one after another.
    auto told = tell_running_copy(path);
    if (!told) return std::unexpected(told.error());
    if (*told) return nullptr;
    // Two copies starting at once must not both find the socket missing and both listen.
    Fd lock(::open((*dir + "/instance.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600));
    if (lock.get() < 0) return std::unexpected(errno_text("instance lock"));
    if (auto locked = lock_within(lock.get(), lock_timeout_ms); !locked) {
        return std::unexpected(locked.error());
    }
    told = tell_running_copy(path);  // one that started meanwhile
    if (!told) return std::unexpected(told.error());
    if (*told) return nullptr;

    ::unlink(path.c_str());  // a stale socket of a copy that ended without cleaning up
    Fd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    const sockaddr_un addr = socket_address(path);
    if (fd.get() < 0 ||
        ::bind(fd.get(), reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0 ||
        ::listen(fd.get(), 8) != 0) {
        return std::unexpected(errno_text("instance socket " + path));
    }
    std::unique_ptr<SingleInstance> instance(
        new SingleInstance(std::move(path), std::move(on_second_start), std::move(on_request)));
    if (auto ok = instance->listen(fd.release()); !ok) return std::unexpected(ok.error());
    return instance;
}

std::expected<void, std::string> SingleInstance::listen(int fd) {
    if (::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK) != 0) {
        ::close(fd);
        return std::unexpected(errno_text("instance socket"));
    }
    m_listen_fd = fd;
    watch_listener();
    return {};
}

void SingleInstance::watch_listener() {
    m_listen_watch = g_unix_fd_add(m_listen_fd, G_IO_IN, &SingleInstance::on_acceptable, this);
}

SingleInstance::~SingleInstance() {
    if (m_listen_watch) g_source_remove(m_listen_watch);
    if (m_backoff_timer) g_source_remove(m_backoff_timer);
    while (!m_clients.empty()) drop(m_clients.begin()->first);
    if (m_listen_fd >= 0) ::close(m_listen_fd);
    ::unlink(m_path.c_str());
}

gboolean SingleInstance::on_acceptable(gint, GIOCondition, gpointer self) {
    auto* instance = static_cast<SingleInstance*>(self);
    for (;;) {
        const int client =
            ::accept4(instance->m_listen_fd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (client >= 0) {
            instance->m_backoff_ms = 0;
            instance->take(client);
            continue;
        }
        if (errno == EINTR || errno == ECONNABORTED) continue;
        if (errno == EAGAIN || errno == EWOULDBLOCK) return G_SOURCE_CONTINUE;
        // Out of descriptors (or memory): the pending client stays queued, and trying again
        // at once would only spin. Wait, longer each time, and say so once.
        if (instance->m_backoff_ms == 0) {
            std::fprintf(stderr, "instance socket: %s; waiting before taking more\n",
                         std::strerror(errno));
        }
        instance->m_backoff_ms =
            std::clamp(instance->m_backoff_ms * 2, first_backoff_ms, last_backoff_ms);
        instance->m_listen_watch = 0;
        instance->m_backoff_timer =
            g_timeout_add(instance->m_backoff_ms, &SingleInstance::on_backoff_over, instance);
        return G_SOURCE_REMOVE;
    }
}

gboolean SingleInstance::on_backoff_over(gpointer self) {
    auto* instance = static_cast<SingleInstance*>(self);
    instance->m_backoff_timer = 0;
    instance->watch_listener();
    return G_SOURCE_REMOVE;
}

void SingleInstance::take(int fd) {
    ucred peer{};
    socklen_t len = sizeof peer;
    if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &len) != 0 || peer.uid != ::getuid()) {
        ::close(fd);
        return;
    }
    // Idle clients cannot keep a start out: the oldest one makes room, told the copy is busy.
    if (m_clients.size() >= max_clients) drop_oldest();
    Client& client = m_clients[fd];
    client.owner = this;
    client.fd = fd;
    client.taken = ++m_taken;
    // A start sends its line with the connect: most are served here, without a slot.
    if (read_from(client)) return;
    client.watch = g_unix_fd_add(fd, G_IO_IN, &SingleInstance::on_readable, &client);
    client.timer = g_timeout_add(idle_timeout_ms, &SingleInstance::on_idle, &client);
}

void SingleInstance::drop_oldest() {
    const auto oldest = std::ranges::min_element(
        m_clients, {}, [](const auto& entry) { return entry.second.taken; });
    if (oldest == m_clients.end()) return;
    // Its line may have come since the last turn of the loop.
    if (read_from(oldest->second)) return;
    (void)::send(oldest->first, busy_line.data(), busy_line.size(), MSG_NOSIGNAL);
    drop(oldest->first);
}

void SingleInstance::drop(int fd) {
    const auto it = m_clients.find(fd);
    if (it == m_clients.end()) return;
    if (it->second.watch) g_source_remove(it->second.watch);
    if (it->second.timer) g_source_remove(it->second.timer);
    ::close(fd);
    m_clients.erase(it);
}

gboolean SingleInstance::on_idle(gpointer data) {
    auto* client = static_cast<Client*>(data);
    client->timer = 0;
    client->owner->drop(client->fd);
    return G_SOURCE_REMOVE;
}

gboolean SingleInstance::on_readable(gint, GIOCondition, gpointer data) {
    auto* client = static_cast<Client*>(data);
    const guint watch = client->watch;
    client->watch = 0;  // this source ends itself if the client goes
    if (client->owner->read_from(*client)) return G_SOURCE_REMOVE;
    client->watch = watch;
    return G_SOURCE_CONTINUE;
}

bool SingleInstance::read_from(Client& client_ref) {
    Client* client = &client_ref;
    SingleInstance* instance = this;
    char buffer[max_line];
    const ssize_t n = ::recv(client->fd, buffer, sizeof buffer, 0);
    if (n < 0 && (errno == EAGAIN || errno == EINTR)) return false;
    if (n > 0) client->line.append(buffer, static_cast<std::size_t>(n));
    const auto end = client->line.find('\n');
    // Only a capture request's line may be longer than the short one, and only so long.
    const bool request = instance->m_on_request &&
                         std::string_view(client->line)
                             .starts_with(capture_request_word.substr(
                                 0, std::min(client->line.size(), capture_request_word.size())));
    const std::size_t limit = request ? max_request_line : max_line;
    if (n > 0 && end == std::string::npos && client->line.size() <= limit) {
        return false;
    }
    if (client->watch) g_source_remove(std::exchange(client->watch, 0));
    if (request && end != std::string::npos && end >= capture_request_word.size()) {
        std::string text =
            client->line.substr(capture_request_word.size(), end - capture_request_word.size());
        instance->answer_later(client->fd, std::move(text));  // `client` is gone from here on
        return true;
    }
    // A whole line, the end of the stream, an error, or more than a line may be: done.
    const bool capture = end != std::string::npos && client->line.substr(0, end) == request_line;
    if (instance->m_on_request && end != std::string::npos &&
        client->line.substr(0, end) == settings_line) {
        (void)::send(client->fd, ack_line.data(), ack_line.size(), MSG_NOSIGNAL);
        instance->drop(client->fd);  // `client` is gone from here on
        instance->m_on_request(std::string(settings_line), [](std::string, core::SharedBytes) {});
        return true;
    }
    if (capture) {
        (void)::send(client->fd, ack_line.data(), ack_line.size(), MSG_NOSIGNAL);
    }
    instance->drop(client->fd);  // `client` is gone from here on
    if (capture && instance->m_on_second_start) instance->m_on_second_start();
    return true;
}

namespace {

// A capture request's connection until its answer: closed when answered, or when the answer
// is dropped unsent.
struct AnswerChannel {
    int fd;
    ~AnswerChannel() { ::close(fd); }

    void send(const std::string& line, const core::SharedBytes& tail) const {
        // Blocking now, but never for long: a reader that stops reading is let go.
        (void)::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
        timeval limit{.tv_sec = 10, .tv_usec = 0};
        (void)::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
        const std::string head = line + "\n";
        if (!send_all(reinterpret_cast<const std::uint8_t*>(head.data()), head.size())) return;
        if (tail) (void)send_all(tail->data(), tail->size());
    }

    bool send_all(const std::uint8_t* data, std::size_t size) const {
        while (size > 0) {
            const ssize_t n = ::send(fd, data, size, MSG_NOSIGNAL);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) return false;
            data += n;
            size -= static_cast<std::size_t>(n);
        }
        return true;
    }
};

}  // namespace

void SingleInstance::answer_later(int fd, std::string request) {
    const auto it = m_clients.find(fd);
    if (it != m_clients.end()) {
        if (it->second.watch) g_source_remove(it->second.watch);
        if (it->second.timer) g_source_remove(it->second.timer);
        m_clients.erase(it);
    }
    const std::shared_ptr<AnswerChannel> channel(new AnswerChannel{fd});
    (void)::send(fd, ack_line.data(), ack_line.size(), MSG_NOSIGNAL);
    m_on_request(std::move(request), [channel](std::string line, core::SharedBytes tail) {
        channel->send(line, tail);
    });
}

}  // namespace glimra::shell::gtk
