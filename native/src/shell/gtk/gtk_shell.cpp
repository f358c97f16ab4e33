// SPDX-License-Identifier: MIT
#include "shell/gtk/gtk_shell.hpp"

#include <dlfcn.h>

#include <algorithm>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <optional>
#include <utility>

#include <gdk/gdkwayland.h>
#include <gdk/gdkx.h>
#include <glib-unix.h>
#include <gtk/gtk.h>

#include "shell/gtk/gtk_shell_impl.hpp"
#include "shell/gtk/save_dialog.hpp"
#include "shell/gtk/web_engine_library.hpp"

namespace glimra::shell::gtk {

namespace {

// The web process extension lies in "web-extensions" beside the library that holds this
// code, in the build as once installed. Empty when it cannot be told where that is.
std::string web_extensions_dir() {
    Dl_info info{};
    if (::dladdr(reinterpret_cast<void*>(&make_gtk_shell), &info) == 0 || !info.dli_fname) {
        return {};
    }
    std::error_code error;
    const auto self = std::filesystem::canonical(info.dli_fname, error);
    if (error) return {};
    return (self.parent_path() / "web-extensions").string();
}

}  // namespace

std::expected<std::unique_ptr<Shell>, std::string> make_gtk_shell(int argc, char** argv,
                                                                  core::DesktopKind desktop) {
    const bool wayland = desktop == core::DesktopKind::Wayland;
    // Only the backend the platform talks to: the other one would see another desktop.
    gdk_set_allowed_backends(wayland ? "wayland" : "x11");
    if (!gtk_init_check(&argc, &argv)) {
        return std::unexpected(wayland ? "cannot connect to the Wayland compositor"
                                       : "cannot open the display");
    }
    // GDK_BACKEND outranks the allowed backends; the platform must talk to the same desktop.
    if (GDK_IS_WAYLAND_DISPLAY(gdk_display_get_default()) != wayland) {
        return std::unexpected(std::string("GDK_BACKEND asks for another desktop than ") +
                               (wayland ? "Wayland" : "X11") + ": start with --x11 or --wayland");
    }
    auto shell =
        GtkShell::create(WebHostOptions{AppPages(), false, web_extensions_dir()}, load_web_engine);
    if (!shell) return std::unexpected(shell.error());
    return std::unique_ptr<Shell>(std::move(*shell));
}

std::expected<std::unique_ptr<GtkShell>, std::string> GtkShell::create(WebHostOptions options,
                                                                       WebEngineMaker engine) {
    // The bridge script is the pages' only way to the program: without it there is no use
    // starting, and it is known now, long before the engine is made.
    if (!embedded_file("bridge.js")) return std::unexpected("the bridge script is not embedded");
    return std::unique_ptr<GtkShell>(
        new GtkShell(MainQueue::create(), std::move(options), std::move(engine)));
}

GtkShell::GtkShell(std::shared_ptr<MainQueue> main, WebHostOptions options, WebEngineMaker engine)
    : m_main_thread(std::this_thread::get_id()),
      m_main(std::move(main)),
      m_make_engine(std::move(engine)),
      m_engine_options(std::move(options)),
      m_loop(g_main_loop_new(nullptr, FALSE)),
      m_compositor_keys(!GDK_IS_X11_DISPLAY(gdk_display_get_default())) {
    // On Wayland a desktop with a GlobalShortcuts portal binds the keys for us; elsewhere the
    // user binds `glimra --capture` in the compositor.
    if (m_compositor_keys) {
        m_portal_shortcuts =
            PortalShortcuts::open([this](const Shortcut& shortcut, ShortcutState state) {
                if (m_shortcut_handler) m_shortcut_handler(shortcut, state);
            });
        m_compositor_keys = !m_portal_shortcuts;
    }
}

GtkShell::~GtkShell() {
    shut_down();
    m_windows.clear();
    m_main->release_kept();
    m_web.reset();
    // Let cancelled reads and WebKit's own clean-up finish while their owners are known gone.
    for (int i = 0; i < 100 && g_main_context_pending(nullptr); ++i) {
        g_main_context_iteration(nullptr, FALSE);
    }
    g_main_loop_unref(m_loop);
}

void GtkShell::shut_down() {
    if (m_shut_down) return;
    m_shut_down = true;
    m_stopping.store(true);
    // Running tasks may wait for the main thread (the save dialog, a window request): keep
    // serving it until they are done, and only then stop the main queue.
    m_pool.stop();
    const guint tick = g_timeout_add(
        10, [](gpointer) -> gboolean { return G_SOURCE_CONTINUE; }, nullptr);
    while (m_pool.busy()) {
        g_main_context_iteration(nullptr, TRUE);
    }
    g_source_remove(tick);
    m_pool.shutdown();
    m_main->close();
    // Nothing of the program is called from here on: its handlers refer to what it owns.
    if (m_web) m_web->drop_handlers();
    m_invoke_handler = nullptr;
    m_schemes.clear();
    m_shortcut_handler = nullptr;
    m_setup = nullptr;
    for (auto& [key, delayed] : m_delayed) g_source_remove(delayed.source);
    m_delayed.clear();
    stop_waiting_for_tray();
    m_on_windows_made.clear();
    m_tray.reset();
    m_shortcuts.reset();
    m_portal_shortcuts.reset();
    m_instance.reset();
}

std::expected<bool, std::string> GtkShell::claim_single_instance(
    std::function<void()> on_second_start) {
    auto claimed = SingleInstance::claim(std::move(on_second_start), m_instance_requests);
    if (!claimed) return std::unexpected(claimed.error());
    if (!*claimed) return false;
    m_instance = std::move(*claimed);
    return true;
}

std::expected<void, std::string> GtkShell::set_scheme_handler(
    std::string scheme, std::function<core::SchemeResponse(std::string_view)> handler) {
    if (is_engine_scheme(scheme)) {
        return std::unexpected("the scheme " + scheme + " is the shell's own");
    }
    if (m_web) return m_web->set_scheme(scheme, std::move(handler));
    m_schemes.insert_or_assign(std::move(scheme), std::move(handler));
    return {};
}

void GtkShell::set_invoke_handler(std::function<void(Invocation)> handler) {
    if (m_web) {
        m_web->set_invoke_handler(std::move(handler));
    } else {
        m_invoke_handler = std::move(handler);
    }
}

void GtkShell::set_body_limit(std::size_t bytes) {
    if (m_web) {
        m_web->set_body_limit(bytes);
    } else {
        m_body_limit = bytes;
    }
}

std::expected<WebEngine*, std::string> GtkShell::engine() {
    if (m_web) return m_web.get();
    if (!m_engine_options) return std::unexpected(m_engine_error);
    auto made = m_make_engine(m_main, *std::exchange(m_engine_options, std::nullopt));
    if (!made) {
        m_engine_error = made.error();
        return std::unexpected(m_engine_error);
    }
    m_web = std::move(*made);
    m_web->set_invoke_handler(std::exchange(m_invoke_handler, nullptr));
    if (m_body_limit) m_web->set_body_limit(*m_body_limit);
    for (auto& [scheme, handler] : std::exchange(m_schemes, {})) {
        if (auto set = m_web->set_scheme(scheme, std::move(handler)); !set) {
            std::fprintf(stderr, "could not serve the scheme %s: %s\n", scheme.c_str(),
                         set.error().c_str());
        }
    }
    return m_web.get();
}

void GtkShell::set_shortcut_handler(std::function<void(const Shortcut&, ShortcutState)> handler) {
    m_shortcut_handler = std::move(handler);
}

void GtkShell::set_setup_hook(std::function<void()> hook) {
    m_setup = std::move(hook);
}

namespace {

void set_default_icons() {
    g_autolist(GdkPixbuf) icons = nullptr;
    for (const char* file : icon_files) {
        const std::string path = icon_resource(file);
        if (GdkPixbuf* pixbuf = gdk_pixbuf_new_from_resource(path.c_str(), nullptr)) {
            icons = g_list_append(icons, pixbuf);
        }
    }
    gtk_window_set_default_icon_list(icons);
}

}  // namespace

std::expected<void, std::string> GtkShell::build(const AppConfig& config) {
    if (m_built) return std::unexpected("the shell is built already");
    m_built = true;
    // GLib takes the name once per process.
    if (!config.product_name.empty() &&
        g_strcmp0(g_get_application_name(), config.product_name.c_str()) != 0) {
        g_set_application_name(config.product_name.c_str());
    }
    set_default_icons();
    for (const WindowConfig& window : config.windows) {
        m_configured.insert(window.label);
        m_pending.push_back(window);
    }
    if (m_setup) {
        auto setup = std::move(m_setup);
        setup();
    }
    // The windows wait for the tray icon (create_tray), as loading the web engine holds the
    // main loop for a quarter of a second; a tray host that never answers holds them only
    // this long.
    constexpr guint tray_wait_ms = 1000;
    if (!m_tray) {
        m_main->post([this] { make_windows_now(); });
    } else if (!m_windows_made) {
        m_tray_wait = g_timeout_add(
            tray_wait_ms,
            [](gpointer self) -> gboolean {
                auto* shell = static_cast<GtkShell*>(self);
                shell->m_tray_wait = 0;
                shell->make_windows_now();
                return G_SOURCE_REMOVE;
            },
            this);
    }
    return {};
}

void GtkShell::stop_waiting_for_tray() {
    if (m_tray_wait != 0) g_source_remove(m_tray_wait);
    m_tray_wait = 0;
}

void GtkShell::make_windows_now() {
    if (m_windows_made || !m_built) return;
    m_windows_made = true;
    stop_waiting_for_tray();
    for (const WindowConfig& window : std::exchange(m_pending, {})) {
        if (auto made = create_window(window); !made) {
            std::fprintf(stderr, "could not create the window %s: %s\n", window.label.c_str(),
                         made.error().c_str());
        }
    }
    for (auto& then : std::exchange(m_on_windows_made, {})) then();
}

void GtkShell::when_windows_made(std::function<void()> then) {
    if (m_windows_made) {
        then();
        return;
    }
    m_on_windows_made.push_back(std::move(then));
}

namespace {

// A GLib source, removed when its owner goes.
class SourceId {
public:
    explicit SourceId(guint id) : m_id(id) {}
    ~SourceId() {
        if (m_id) g_source_remove(m_id);
    }
    SourceId(const SourceId&) = delete;
    SourceId& operator=(const SourceId&) = delete;

private:
    guint m_id;
};

gboolean on_quit_signal(gpointer shell) {
    static_cast<Shell*>(shell)->quit(0);
    return G_SOURCE_CONTINUE;
}

}  // namespace

int GtkShell::run() {
    {
        // A logout, `systemctl --user stop` or Ctrl+C ends the program as Quit does, so what
        // it leaves behind (handed-off images, the instance socket) goes with it.
        const SourceId term(g_unix_signal_add(SIGTERM, &on_quit_signal, this));
        const SourceId interrupt(g_unix_signal_add(SIGINT, &on_quit_signal, this));
        g_main_loop_run(m_loop);
    }
    // The icon goes as soon as the user has quit: handing the clipboard to a clipboard manager
    // comes after this and can take seconds.
    m_tray.reset();
    gdk_display_flush(gdk_display_get_default());
    if (GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr)) {
        g_dbus_connection_flush_sync(bus, nullptr, nullptr);
        g_object_unref(bus);
    }
    return m_exit_code.load();
}

void GtkShell::quit(int code) {
    m_exit_code.store(code);
    m_stopping.store(true);
    // Through the queue, so a quit asked before run() still ends the loop once it starts.
    m_main->post([loop = m_loop] { g_main_loop_quit(loop); });
}

void GtkShell::post_main(std::function<void()> task) {
    m_main->post(std::move(task));
}

void GtkShell::spawn(std::function<void()> task) {
    m_pool.spawn(std::move(task));
}

void GtkShell::spawn_blocking(std::function<void()> task) {
    m_pool.spawn_blocking(std::move(task));
}

namespace {

struct DelayedKey {
    GtkShell* shell;
    std::uint64_t key;
};

}  // namespace

void GtkShell::post_main_after(std::chrono::milliseconds delay, std::function<void()> task) {
    if (m_shut_down) return;
    const std::uint64_t key = ++m_delayed_keys;
    const guint source = g_timeout_add_full(
        G_PRIORITY_DEFAULT, static_cast<guint>(std::max<std::int64_t>(delay.count(), 0)),
        [](gpointer data) -> gboolean {
            const auto* at = static_cast<DelayedKey*>(data);
            auto& delayed = at->shell->m_delayed;
            if (auto it = delayed.find(at->key); it != delayed.end()) {
                auto run = std::move(it->second.task);
                delayed.erase(it);
                if (run) run();
            }
            return G_SOURCE_REMOVE;
        },
        new DelayedKey{this, key}, [](gpointer data) { delete static_cast<DelayedKey*>(data); });
    m_delayed[key] = Delayed{source, std::move(task)};
}

bool GtkShell::stopping() const {
    return m_stopping.load();
}

bool GtkShell::on_main_thread() const {
    return std::this_thread::get_id() == m_main_thread;
}

GlobalShortcuts& GtkShell::shortcuts() {
    if (!m_shortcuts) {
        m_shortcuts = std::make_unique<GlobalShortcuts>(
            [this](const Shortcut& shortcut, ShortcutState state) {
                if (m_shortcut_handler) m_shortcut_handler(shortcut, state);
            });
    }
    return *m_shortcuts;
}

std::expected<void, std::string> GtkShell::register_shortcut(const Shortcut& shortcut) {
    if (m_compositor_keys) return std::unexpected("the compositor owns the keys");
    if (m_portal_shortcuts) return m_portal_shortcuts->add(shortcut);
    return shortcuts().add(shortcut);
}

std::expected<void, std::string> GtkShell::unregister_shortcut(const Shortcut& shortcut) {
    if (m_compositor_keys) return std::unexpected("the compositor owns the keys");
    if (m_portal_shortcuts) return m_portal_shortcuts->remove(shortcut);
    return shortcuts().remove(shortcut);
}

bool GtkShell::compositor_owns_shortcuts() const {
    return m_compositor_keys;
}

std::expected<void, std::string> GtkShell::create_tray(const TrayConfig& config,
                                                       TrayHandlers handlers) {
    // Once the icon is up, in a main-loop turn after the one that put it up.
    auto tray = Tray::create(config, std::move(handlers),
                             [this] { m_main->post([this] { make_windows_now(); }); });
    if (!tray) return std::unexpected(tray.error());
    m_tray = std::move(*tray);
    return {};
}

void GtkShell::set_tray_tooltip(const std::string& tooltip) {
    if (m_tray) {
        m_tray->set_tooltip(tooltip);
    }
}

void GtkShell::set_tray_item_checked(std::string_view id, bool checked) {
    if (m_tray) {
        m_tray->set_checked(id, checked);
    }
}

void GtkShell::set_tray_item_label(std::string_view id, const std::string& label) {
    if (m_tray) {
        m_tray->set_label(id, label);
    }
}

}  // namespace glimra::shell::gtk
