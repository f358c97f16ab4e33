#include "shell/gtk/single_instance.hpp"

#include <cerrno>
#include <cstring>
#include <utility>

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace glimra::shell::gtk {

namespace {

constexpr std::string_view request_line = "capture";
constexpr std::string_view ack_line = "ok\n";
constexpr int ack_timeout_ms = 5000;

class Fd {
public:
    explicit Fd(int fd) : m_fd(fd) {}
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

std::string errno_text(const std::string& what) {
    return what + ": " + std::strerror(errno);
}

sockaddr_un socket_address(const std::string& path) {
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
    return addr;
}

// True when a running copy took the message; false when nobody listens (none, or stale).
std::expected<bool, std::string> tell_running_copy(const std::string& path) {
    Fd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (fd.get() < 0) return std::unexpected(errno_text("socket"));
    const sockaddr_un addr = socket_address(path);
    if (::connect(fd.get(), reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0) {
        if (errno == ENOENT || errno == ECONNREFUSED) return false;
        return std::unexpected(errno_text("could not reach the running copy"));
    }
    ucred peer{};
    socklen_t len = sizeof peer;
    if (::getsockopt(fd.get(), SOL_SOCKET, SO_PEERCRED, &peer, &len) != 0 ||
        peer.uid != ::getuid()) {
        return std::unexpected("the instance socket " + path + " is held by another user");
    }
    const std::string line = std::string(request_line) + "\n";
    if (::send(fd.get(), line.data(), line.size(), MSG_NOSIGNAL) !=
        static_cast<ssize_t>(line.size())) {
        return std::unexpected(errno_text("could not reach the running copy"));
    }
    // The answer only says the message arrived; a copy too busy to answer still runs.
    pollfd wait{fd.get(), POLLIN, 0};
    if (::poll(&wait, 1, ack_timeout_ms) > 0) {
        char ack[8];
        (void)::recv(fd.get(), ack, sizeof ack, 0);
    }
    return true;
}

std::expected<void, std::string> check_private(const std::string& dir) {
    struct stat st {};
    if (::lstat(dir.c_str(), &st) != 0) return std::unexpected(errno_text(dir));
    if (!S_ISDIR(st.st_mode) || st.st_uid != ::getuid() || (st.st_mode & 077) != 0) {
        return std::unexpected("refusing " + dir +
                               ": it must be a folder of this user that only they may enter");
    }
    return {};
}

}  // namespace

std::expected<std::string, std::string> private_runtime_folder() {
    // Without XDG_RUNTIME_DIR, GLib answers the user's cache folder, which is private too.
    const std::string base = g_get_user_runtime_dir();
    if (g_mkdir_with_parents(base.c_str(), 0700) != 0) return std::unexpected(errno_text(base));
    const std::string dir = base + "/glimra";
    if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) {
        return std::unexpected(errno_text(dir));
    }
    if (auto ok = check_private(dir); !ok) return std::unexpected(ok.error());
    return dir;
}

SingleInstance::SingleInstance(std::string path, std::function<void()> on_second_start)
    : m_path(std::move(path)),
      m_on_second_start(std::move(on_second_start)),
      m_cancel(adopt(g_cancellable_new())) {}

std::expected<std::unique_ptr<SingleInstance>, std::string> SingleInstance::claim(
    std::function<void()> on_second_start) {
    auto dir = private_runtime_folder();
    if (!dir) return std::unexpected(dir.error());
    std::string path = *dir + "/instance.sock";
    if (path.size() >= sizeof(sockaddr_un::sun_path)) {
        return std::unexpected("the instance socket path is too long: " + path);
    }
    // Two copies starting at once must not both find the socket missing and both listen.
    Fd lock(::open((*dir + "/instance.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600));
    if (lock.get() < 0 || ::flock(lock.get(), LOCK_EX) != 0) {
        return std::unexpected(errno_text("instance lock"));
    }
    auto told = tell_running_copy(path);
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
        new SingleInstance(std::move(path), std::move(on_second_start)));
    if (auto ok = instance->listen(fd.release()); !ok) return std::unexpected(ok.error());
    return instance;
}

std::expected<void, std::string> SingleInstance::listen(int fd) {
    g_autoptr(GError) error = nullptr;
    GObjectPtr<GSocket> socket = adopt(g_socket_new_from_fd(fd, &error));
    if (!socket) {
        ::close(fd);
        return std::unexpected(std::string("instance socket: ") + error->message);
    }
    m_service = adopt(g_socket_service_new());
    if (!g_socket_listener_add_socket(G_SOCKET_LISTENER(m_service.get()), socket.get(), nullptr,
                                      &error)) {
        return std::unexpected(std::string("instance socket: ") + error->message);
    }
    g_signal_connect(m_service.get(), "incoming", G_CALLBACK(&SingleInstance::on_incoming), this);
    g_socket_service_start(m_service.get());
    return {};
}

SingleInstance::~SingleInstance() {
    g_cancellable_cancel(m_cancel.get());
    if (m_service) {
        g_signal_handlers_disconnect_by_data(m_service.get(), this);
        g_socket_service_stop(m_service.get());
        g_socket_listener_close(G_SOCKET_LISTENER(m_service.get()));
    }
    ::unlink(m_path.c_str());
}

namespace {

struct LineRead {
    SingleInstance* instance;
    GObjectPtr<GSocketConnection> connection;
    GObjectPtr<GDataInputStream> input;
};

}  // namespace

gboolean SingleInstance::on_incoming(GSocketService*, GSocketConnection* connection, GObject*,
                                     gpointer self) {
    g_autoptr(GError) error = nullptr;
    GSocket* socket = g_socket_connection_get_socket(connection);
    GObjectPtr<GCredentials> peer = adopt(g_socket_get_credentials(socket, &error));
    if (!peer || g_credentials_get_unix_user(peer.get(), nullptr) != ::getuid()) {
        g_io_stream_close(G_IO_STREAM(connection), nullptr, nullptr);
        return TRUE;
    }
    auto* instance = static_cast<SingleInstance*>(self);
    auto* read = new LineRead{
        instance, retain(connection),
        adopt(g_data_input_stream_new(g_io_stream_get_input_stream(G_IO_STREAM(connection))))};
    g_data_input_stream_read_line_async(read->input.get(), G_PRIORITY_DEFAULT,
                                        instance->m_cancel.get(), &SingleInstance::on_line, read);
    return TRUE;
}

void SingleInstance::on_line(GObject* stream, GAsyncResult* result, gpointer data) {
    std::unique_ptr<LineRead> read(static_cast<LineRead*>(data));
    g_autoptr(GError) error = nullptr;
    g_autofree gchar* line =
        g_data_input_stream_read_line_finish(G_DATA_INPUT_STREAM(stream), result, nullptr, &error);
    if (g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED)) {
        return;  // shutting down: `read->instance` is gone
    }
    const bool capture = line && std::string_view(line) == request_line;
    if (capture) {
        GOutputStream* out = g_io_stream_get_output_stream(G_IO_STREAM(read->connection.get()));
        g_output_stream_write_all(out, ack_line.data(), ack_line.size(), nullptr, nullptr, nullptr);
    }
    g_io_stream_close(G_IO_STREAM(read->connection.get()), nullptr, nullptr);
    if (capture && read->instance->m_on_second_start) {
        read->instance->m_on_second_start();
    }
}

}  // namespace glimra::shell::gtk
