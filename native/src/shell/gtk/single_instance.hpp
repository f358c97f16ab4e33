#pragma once
// One running copy per user: a Unix socket in a private folder of $XDG_RUNTIME_DIR. A later
// start connects, says "capture", waits for the answer and leaves; the running copy captures.
#include <expected>
#include <functional>
#include <memory>
#include <string>

#include <gio/gio.h>

#include "shell/gtk/gobject_ptr.hpp"

namespace glimra::shell::gtk {

// "<runtime dir>/glimra", created 0700; refused when another user owns it or others may enter.
std::expected<std::string, std::string> private_runtime_folder();

class SingleInstance {
public:
    // Main thread. A null instance means another copy runs and has been told about this start.
    static std::expected<std::unique_ptr<SingleInstance>, std::string> claim(
        std::function<void()> on_second_start);
    ~SingleInstance();
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

private:
    SingleInstance(std::string path, std::function<void()> on_second_start);
    std::expected<void, std::string> listen(int fd);
    static gboolean on_incoming(GSocketService*, GSocketConnection* connection, GObject*,
                                gpointer self);
    static void on_line(GObject* stream, GAsyncResult* result, gpointer data);

    std::string m_path;
    std::function<void()> m_on_second_start;
    GObjectPtr<GSocketService> m_service;
    GObjectPtr<GCancellable> m_cancel;
};

}  // namespace glimra::shell::gtk
