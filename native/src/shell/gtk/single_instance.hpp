// SPDX-License-Identifier: MIT
#pragma once
// One running copy per user: a Unix socket in a private folder of $XDG_RUNTIME_DIR. A later
// start connects, says "capture", waits (a bounded time) for the answer and leaves; the
// running copy captures. Clients are few, slow ones are dropped and lines are short, so no
// local program can make the running copy spin, grow or stop answering.
#include <cstdint>
#include <expected>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include <gio/gio.h>

#include "shell/gtk/gobject_ptr.hpp"
#include "shell/gtk/instance_client.hpp"
#include "shell/shell.hpp"

namespace glimra::shell::gtk {

class SingleInstance {
public:
    // Main thread. A null instance means another copy runs and has been told about this start.
    static std::expected<std::unique_ptr<SingleInstance>, std::string> claim(
        std::function<void()> on_second_start, InstanceRequestHandler on_request = {});
    ~SingleInstance();
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

private:
    struct Client {
        SingleInstance* owner = nullptr;
        int fd = -1;
        std::string line;
        guint watch = 0;
        guint timer = 0;
        std::uint64_t taken = 0;  // accept order: the oldest goes first when room is needed
    };

    SingleInstance(std::string path, std::function<void()> on_second_start,
                   InstanceRequestHandler on_request);
    // Hands a capture request's connection over to its answer, out of the idle clients.
    void answer_later(int fd, std::string request);
    std::expected<void, std::string> listen(int fd);
    void watch_listener();
    void take(int fd);
    void drop(int fd);
    void drop_oldest();
    // Reads what `client` has sent; once it is a whole line (or never will be), answers and
    // drops it. True when it was dropped.
    bool read_from(Client& client);
    static gboolean on_acceptable(gint fd, GIOCondition, gpointer self);
    static gboolean on_backoff_over(gpointer self);
    static gboolean on_readable(gint fd, GIOCondition, gpointer client);
    static gboolean on_idle(gpointer client);

    std::string m_path;
    std::function<void()> m_on_second_start;
    InstanceRequestHandler m_on_request;
    int m_listen_fd = -1;
    guint m_listen_watch = 0;
    guint m_backoff_timer = 0;
    guint m_backoff_ms = 0;           // 0 while accept works
    std::map<int, Client> m_clients;  // node-based: the sources hold pointers to entries
    std::uint64_t m_taken = 0;
};

}  // namespace glimra::shell::gtk
