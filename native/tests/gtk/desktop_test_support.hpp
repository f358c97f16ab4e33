// SPDX-License-Identifier: MIT
#pragma once
// Helpers for the tray, desktop and save-dialog tests: the GTK main loop, child processes
// started and ended by PID, and D-Bus calls made while the loop keeps serving our own objects.
#include <gio/gio.h>
#include <gtk/gtk.h>
#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include "shell/shell.hpp"

namespace glimra::test {

using namespace std::chrono_literals;

// Initialises GTK once (the application name shows as the tray item's title).
void ensure_gtk();

// Runs the default main context until `done` holds or `limit` passes; returns `done()`.
bool spin_until(const std::function<bool()>& done,
                std::chrono::milliseconds limit = std::chrono::milliseconds(5000));
void spin_for(std::chrono::milliseconds duration);

// A path in the repository, from this file's own place in it.
std::string repo_path(const std::string& relative);

// Python with PyGObject as Debian installs it.
inline constexpr const char* system_python = "/usr/bin/python3";

// A child process ended by its PID (SIGTERM, then SIGKILL) when the holder goes.
class ChildProcess {
public:
    explicit ChildProcess(const std::vector<std::string>& argv);
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;
    [[nodiscard]] bool started() const { return m_pid > 0; }
    [[nodiscard]] pid_t pid() const { return m_pid; }
    void stop();

private:
    pid_t m_pid = -1;
};

struct RunResult {
    int exit_code = -1;  // -1 when it did not start or did not end normally
    std::vector<std::uint8_t> output;
};

// Runs a program to its end while the main loop serves the X selections and D-Bus objects
// that the program may ask us for.
RunResult run_program(const std::vector<std::string>& argv,
                      std::chrono::milliseconds limit = std::chrono::milliseconds(10000));

// Runs a program to its end without touching the main loop: for threads other than the main one.
RunResult run_blocking(const std::vector<std::string>& argv);

// Runs `task` on the main thread from another thread and waits for its result. The main loop
// must be running (a dialog's loop counts).
template <typename Task>
auto on_main_thread(Task task) -> decltype(task()) {
    using Result = decltype(task());
    struct Job {
        Task task;
        std::promise<Result> done;
    };
    auto* job = new Job{std::move(task), {}};
    auto answer = job->done.get_future();
    g_idle_add_full(
        G_PRIORITY_DEFAULT,
        [](gpointer data) -> gboolean {
            auto* j = static_cast<Job*>(data);
            if constexpr (std::is_void_v<Result>) {
                j->task();
                j->done.set_value();
            } else {
                j->done.set_value(j->task());
            }
            return G_SOURCE_REMOVE;
        },
        job, [](gpointer data) { delete static_cast<Job*>(data); });
    return answer.get();
}

GDBusConnection* session_bus();
bool name_has_owner(const std::string& name);

struct VariantDeleter {
    void operator()(GVariant* value) const { g_variant_unref(value); }
};
using Variant = std::unique_ptr<GVariant, VariantDeleter>;

// A method call answered while the main loop runs; nullptr on a D-Bus error (in `error`).
Variant call_method(const std::string& destination, const std::string& path,
                    const std::string& interface_name, const std::string& method,
                    GVariant* parameters, std::string* error = nullptr);
// org.freedesktop.DBus.Properties.GetAll, as name -> value.
std::map<std::string, Variant> all_properties(const std::string& destination,
                                              const std::string& path,
                                              const std::string& interface_name);

// A temporary folder removed with everything in it when the holder goes.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    [[nodiscard]] const std::string& path() const { return m_path; }
    [[nodiscard]] std::string file(const std::string& name) const { return m_path + "/" + name; }

private:
    std::string m_path;
};

std::string read_file(const std::string& path);
void write_file(const std::string& path, const std::string& content);

// --- the tray under test ---

// The program's own tray, with both shortcuts working and the check item off.
shell::TrayConfig program_tray_config();

// What the tray's handlers were called with.
struct TrayRecord {
    int left_clicks = 0;
    std::vector<std::string> menu_items;
};
shell::TrayHandlers record_into(TrayRecord& record);

// An XEmbed system tray (trayer) docked at the top left, running until the holder goes.
class XembedTray {
public:
    XembedTray();
    [[nodiscard]] bool running() const;

private:
    ChildProcess m_trayer;
};

// The GtkStatusIcon's plug once a system tray has embedded it, else nullptr.
GtkWidget* embedded_status_icon();
// The GtkMenu on screen, else nullptr.
GtkWidget* open_popup_menu();
// The centre of a realized widget in root coordinates.
std::pair<int, int> screen_centre(GtkWidget* widget);
// Moves the pointer there with xdotool and clicks `button`.
bool click_at(std::pair<int, int> point, int button);

}  // namespace glimra::test
