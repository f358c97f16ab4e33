// SPDX-License-Identifier: MIT
#include "desktop_test_support.hpp"

#include "app/desktop_entry_points.hpp"

#include <X11/Xlib.h>
#include <fcntl.h>
#include <gdk/gdkx.h>
#include <gtk/gtkx.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace glimra::test {

namespace {

// Lets GTK tests drive the main loop, run programs, call D-Bus and find the tray's widgets. Waits
// during which our own windows and bus objects must keep answering go through spin_until(), which
// turns the default main context on the calling thread. Programs spawned asynchronously are not
// reaped by GLib, so the code that starts one also waits for its PID. c_argv() returns pointers
// into the caller's strings, which must outlive the spawn call. ensure_gtk() has to run before the
// helpers that look at the display.
std::vector<gchar*> c_argv(const std::vector<std::string>& argv) {
    std::vector<gchar*> out;
    for (const auto& arg : argv) {
        out.push_back(const_cast<gchar*>(arg.c_str()));
    }
    out.push_back(nullptr);
    return out;
}

gboolean keep_ticking(gpointer) {
    return G_SOURCE_CONTINUE;
}

// Waits for `pid` for up to `limit`; true when it has been reaped.
bool reap_within(pid_t pid, std::chrono::milliseconds limit, int* status) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    do {
        // With WNOHANG, waitpid() returns 0 at once while the child runs, hence the polling. The
        // first check comes before the deadline is looked at, so even a zero limit checks once. An
        // error such as an already reaped child also counts as not reaped.
        if (waitpid(pid, status, WNOHANG) == pid) {
            return true;
        }
        std::this_thread::sleep_for(5ms);
    } while (std::chrono::steady_clock::now() < deadline);
    return false;
}

// Shared by call_method() and its callback, each with its own shared_ptr: an answer that comes
// after call_method() gave up still finds this alive.
struct PendingCall {
    bool done = false;
    GVariant* reply = nullptr;
    std::string error;
};

void call_finished(GObject* bus, GAsyncResult* result, gpointer data) {
    auto* pending = static_cast<std::shared_ptr<PendingCall>*>(data);
    GError* error = nullptr;
    (*pending)->reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(bus), result, &error);
    if (error != nullptr) {
        (*pending)->error = error->message;
        g_error_free(error);
    }
    (*pending)->done = true;
    // Drops only the callback's heap-held shared_ptr; the call's state lives on while
    // call_method() holds the other.
    delete pending;
}

}  // namespace

void ensure_gtk() {
    static const bool ready = [] {
        g_set_application_name("Glimra");
        return gtk_init_check(nullptr, nullptr);
    }();
    if (!ready) {
        // g_error() aborts, so without a display the whole test program ends here instead of
        // failing one test.
        g_error("GTK could not open the display");
    }
}

bool spin_until(const std::function<bool()>& done, std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    // A ticking source wakes the blocking iteration, so the deadline is seen.
    const guint tick = g_timeout_add(10, keep_ticking, nullptr);
    // The condition is asked first, so one that already holds returns without turning the loop. It
    // runs after every wake-up, at least about every 10 ms, and should be cheap.
    while (!done() && std::chrono::steady_clock::now() < deadline) {
        g_main_context_iteration(nullptr, TRUE);
    }
    g_source_remove(tick);
    // Asked once more, so a condition met by the last iteration counts even if the deadline has
    // passed.
    return done();
}

void spin_for(std::chrono::milliseconds duration) {
    spin_until([] { return false; }, duration);
}

std::string repo_path(const std::string& relative) {
    // This file is native/tests/gtk/desktop_test_support.cpp.
    const auto root = std::filesystem::path(__FILE__).parent_path() / "../../..";
    // weakly_canonical() folds the ".." steps and accepts a path whose last parts do not exist.
    return std::filesystem::weakly_canonical(root / relative).string();
}

ChildProcess::ChildProcess(const std::vector<std::string>& argv) {
    auto args = c_argv(argv);
    GPid pid = 0;
    const auto flags = static_cast<GSpawnFlags>(G_SPAWN_DO_NOT_REAP_CHILD | G_SPAWN_SEARCH_PATH);
    // If the spawn fails, m_pid stays -1: started() is false and stop() does nothing.
    if (g_spawn_async(nullptr, args.data(), nullptr, flags, nullptr, nullptr, &pid, nullptr)) {
        m_pid = pid;
    }
}

ChildProcess::~ChildProcess() {
    stop();
}

void ChildProcess::stop() {
    if (m_pid <= 0) {
        return;
    }
    int status = 0;
    kill(m_pid, SIGTERM);
    if (!reap_within(m_pid, 3000ms, &status)) {
        // SIGKILL cannot be caught or ignored, so the wait after it needs no limit.
        kill(m_pid, SIGKILL);
        waitpid(m_pid, &status, 0);
    }
    // Makes a second stop(), such as the destructor's, a no-op; the system may give a reaped PID
    // to another process.
    m_pid = -1;
}

RunResult run_program(const std::vector<std::string>& argv, std::chrono::milliseconds limit) {
    RunResult result;
    auto args = c_argv(argv);
    GPid pid = 0;
    gint out_fd = -1;
    const auto flags = static_cast<GSpawnFlags>(G_SPAWN_DO_NOT_REAP_CHILD | G_SPAWN_SEARCH_PATH);
    if (!g_spawn_async_with_pipes(nullptr, args.data(), nullptr, flags, nullptr, nullptr, &pid,
                                  nullptr, &out_fd, nullptr, nullptr)) {
        return result;
    }
    std::atomic<bool> finished{false};
    int status = 0;
    // Reading on a thread leaves this one free to serve the loop, and keeps the child from
    // blocking on a full pipe. The thread alone touches output and status until join(), after
    // which they are read here.
    std::thread reader([&] {
        std::uint8_t buffer[65536];
        ssize_t n = 0;
        while ((n = read(out_fd, buffer, sizeof buffer)) > 0 || (n < 0 && errno == EINTR)) {
            if (n > 0) {
                result.output.insert(result.output.end(), buffer, buffer + n);
            }
        }
        close(out_fd);
        waitpid(pid, &status, 0);
        finished = true;
    });
    if (!spin_until([&] { return finished.load(); }, limit)) {
        kill(pid, SIGKILL);  // the reader then sees the end of the pipe and reaps it
    }
    reader.join();
    // A program killed by a signal, including our SIGKILL at the limit, keeps exit_code at -1,
    // with the output read so far.
    if (WIFEXITED(status)) {
        result.exit_code = WEXITSTATUS(status);
    }
    return result;
}

RunResult run_blocking(const std::vector<std::string>& argv) {
    RunResult result;
    auto args = c_argv(argv);
    gchar* out = nullptr;
    gint status = 0;
    if (g_spawn_sync(nullptr, args.data(), nullptr, G_SPAWN_SEARCH_PATH, nullptr, nullptr, &out,
                     nullptr, &status, nullptr)) {
        if (WIFEXITED(status)) {
            result.exit_code = WEXITSTATUS(status);
        }
        // Taken as a C string, so output ends at the first zero byte; run_program() keeps every
        // byte.
        result.output.assign(out, out + std::strlen(out));
    }
    g_free(out);
    return result;
}

GDBusConnection* session_bus() {
    static GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
    return bus;
}

bool name_has_owner(const std::string& name) {
    // Blocks without turning the loop, which works because the bus daemon itself answers, not an
    // object of ours. Any error reads as "no owner".
    Variant reply(g_dbus_connection_call_sync(
        session_bus(), "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
        "NameHasOwner", g_variant_new("(s)", name.c_str()), G_VARIANT_TYPE("(b)"),
        G_DBUS_CALL_FLAGS_NONE, 2000, nullptr, nullptr));
    gboolean owned = FALSE;
    if (reply) {
        g_variant_get(reply.get(), "(b)", &owned);
    }
    return owned;
}

Variant call_method(const std::string& destination, const std::string& path,
                    const std::string& interface_name, const std::string& method,
                    GVariant* parameters, std::string* error) {
    auto pending = std::make_shared<PendingCall>();
    // Asynchronous because the destination may be an object in this very process, which could not
    // answer while we block. NO_AUTO_START makes a missing service an error instead of launching
    // it.
    g_dbus_connection_call(session_bus(), destination.c_str(), path.c_str(), interface_name.c_str(),
                           method.c_str(), parameters, nullptr, G_DBUS_CALL_FLAGS_NO_AUTO_START,
                           3000, nullptr, call_finished, new std::shared_ptr<PendingCall>(pending));
    // Longer than the call's own 3000 ms timeout, so a silent peer normally ends in
    // call_finished() with an error, and "no answer" is the last resort.
    spin_until([&] { return pending->done; }, 6000ms);
    if (error != nullptr) {
        *error = pending->done ? pending->error : "no answer";
    }
    return Variant(std::exchange(pending->reply, nullptr));
}

std::map<std::string, Variant> all_properties(const std::string& destination,
                                              const std::string& path,
                                              const std::string& interface_name) {
    std::map<std::string, Variant> properties;
    Variant reply = call_method(destination, path, "org.freedesktop.DBus.Properties", "GetAll",
                                g_variant_new("(s)", interface_name.c_str()));
    // A failed call and an object without properties both give an empty map.
    if (!reply) {
        return properties;
    }
    GVariantIter* iter = nullptr;
    g_variant_get(reply.get(), "(a{sv})", &iter);
    const gchar* key = nullptr;
    GVariant* value = nullptr;
    // "&s" borrows the key from the reply, and the map copies it; "v" hands over a new reference,
    // which Variant releases.
    while (g_variant_iter_next(iter, "{&sv}", &key, &value)) {
        properties.emplace(key, Variant(value));
    }
    g_variant_iter_free(iter);
    return properties;
}

TempDir::TempDir() {
    gchar* made = g_dir_make_tmp("glimra-test-XXXXXX", nullptr);
    m_path = made != nullptr ? made : "";
    g_free(made);
}

TempDir::~TempDir() {
    if (!m_path.empty()) {
        // The overload with an error code does not throw, as a destructor must not.
        std::error_code ignored;
        std::filesystem::remove_all(m_path, ignored);
    }
}

std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream content;
    content << in.rdbuf();
    return content.str();
}

void write_file(const std::string& path, const std::string& content) {
    // The temporary stream closes at the end of the statement, so the content is written out
    // before return. The file is rewritten in place and its folder must exist.
    std::ofstream(path, std::ios::binary) << content;
}

}  // namespace glimra::test

// --- the tray under test ---

namespace glimra::test {

namespace {

bool tray_manager_running() {
    Display* display = GDK_DISPLAY_XDISPLAY(gdk_display_get_default());
    // By the system tray protocol, the tray of screen 0 is whoever owns this selection.
    const Atom selection = XInternAtom(display, "_NET_SYSTEM_TRAY_S0", False);
    return XGetSelectionOwner(display, selection) != None;
}

}  // namespace

shell::TrayConfig program_tray_config() {
    return app::tray_config({app::print_screen, app::alt_shift_a}, false);
}

shell::TrayHandlers record_into(TrayRecord& record) {
    // Both handlers keep a reference, so the record must outlive the tray that uses them.
    return {.left_click = [&record] { ++record.left_clicks; },
            .menu_item = [&record](const std::string& id) { record.menu_items.push_back(id); }};
}

XembedTray::XembedTray()
    : m_trayer({"trayer", "--edge", "top", "--align", "left", "--widthtype", "request", "--height",
                "32", "--SetDockType", "true", "--SetPartialStrut", "false"}) {
    // A timeout is not reported here; callers ask running().
    spin_until(tray_manager_running, 5000ms);
}

bool XembedTray::running() const {
    // Both are needed: the spawn can succeed before the tray is ready, and another tray may own
    // the selection.
    return m_trayer.started() && tray_manager_running();
}

GtkWidget* embedded_status_icon() {
    GtkWidget* found = nullptr;
    GList* toplevels = gtk_window_list_toplevels();
    for (GList* l = toplevels; l != nullptr; l = l->next) {
        auto* widget = GTK_WIDGET(l->data);
        // GtkStatusIcon's private plug type.
        if (g_strcmp0(G_OBJECT_TYPE_NAME(widget), "GtkTrayIcon") == 0 &&
            gtk_widget_get_mapped(widget) && gtk_plug_get_embedded(GTK_PLUG(widget))) {
            found = widget;
        }
    }
    g_list_free(toplevels);
    return found;
}

GtkWidget* open_popup_menu() {
    GtkWidget* found = nullptr;
    GList* toplevels = gtk_window_list_toplevels();
    for (GList* l = toplevels; l != nullptr; l = l->next) {
        // GTK puts a menu inside a popup window of its own, so the toplevel's child is the one to
        // test.
        GtkWidget* child = gtk_bin_get_child(GTK_BIN(l->data));
        if (child != nullptr && GTK_IS_MENU(child) && gtk_widget_get_mapped(child)) {
            found = child;
        }
    }
    g_list_free(toplevels);
    return found;
}

std::pair<int, int> screen_centre(GtkWidget* widget) {
    int x = 0;
    int y = 0;
    // For a windowless 24x24 widget at (4, 4) in a window at (100, 0), the result is (116, 16).
    gdk_window_get_origin(gtk_widget_get_window(widget), &x, &y);
    GtkAllocation area;
    gtk_widget_get_allocation(widget, &area);
    // A widget without a window of its own is placed inside its parent's window.
    if (!gtk_widget_get_has_window(widget)) {
        x += area.x;
        y += area.y;
    }
    return {x + area.width / 2, y + area.height / 2};
}

// True means that xdotool succeeded, not that a handler has run; callers still spin until they see
// the effect.
bool click_at(std::pair<int, int> point, int button) {
    // One xdotool keeps the move and the click in order. (--sync would wait forever when the
    // pointer is already there.)
    return run_program({"xdotool", "mousemove", std::to_string(point.first),
                        std::to_string(point.second), "click", std::to_string(button)})
               .exit_code == 0;
}

}  // namespace glimra::test
