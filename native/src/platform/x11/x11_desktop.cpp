// Folders, xdg-open and desktop notifications of X11Desktop (the clipboard is in
// x11_desktop_clipboard.cpp).
#include "platform/x11/x11_desktop.hpp"

#include <gio/gio.h>

#include <cstdlib>
#include <memory>

namespace glimra::platform::x11 {

namespace {

struct GFreeDeleter {
    void operator()(gchar* text) const { g_free(text); }
};
using GText = std::unique_ptr<gchar, GFreeDeleter>;

struct GObjectDeleter {
    void operator()(gpointer object) const { g_object_unref(object); }
};
using BusRef = std::unique_ptr<GDBusConnection, GObjectDeleter>;

bool is_directory(const char* path) {
    return path != nullptr && *path != '\0' && g_file_test(path, G_FILE_TEST_IS_DIR);
}

// XDG base-directory variables count only when they hold an absolute path.
const char* absolute_env(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && g_path_is_absolute(value) ? value : nullptr;
}

// D-Bus strings must be UTF-8; texts from file names may not be.
GText valid_utf8(const std::string& text) {
    return GText(g_utf8_make_valid(text.c_str(), static_cast<gssize>(text.size())));
}

}  // namespace

X11Desktop::X11Desktop() : m_main_thread(std::this_thread::get_id()) {}

std::optional<std::string> X11Desktop::pictures_folder() {
    const char* pictures = g_get_user_special_dir(G_USER_DIRECTORY_PICTURES);
    if (!is_directory(pictures)) {
        return std::nullopt;
    }
    return std::string(pictures);
}

std::optional<std::string> X11Desktop::profile_folder() {
    const char* home = g_get_home_dir();
    if (home == nullptr || *home == '\0') {
        return std::nullopt;
    }
    return std::string(home);
}

std::optional<std::string> X11Desktop::local_app_data_folder() {
    if (const char* state = absolute_env("XDG_STATE_HOME")) {
        return std::string(state);
    }
    auto home = profile_folder();
    if (!home) {
        return std::nullopt;
    }
    return *home + "/.local/state";
}

std::string X11Desktop::temp_folder() {
    const char* runtime = absolute_env("XDG_RUNTIME_DIR");
    if (is_directory(runtime)) {
        return runtime;
    }
    // A name of our own choosing in /tmp could be taken over by another user first.
    std::lock_guard lock(m_temp_mutex);
    if (m_private_temp.empty()) {
        if (GText made{g_dir_make_tmp("glimra-XXXXXX", nullptr)}) {
            m_private_temp = made.get();
        }
    }
    return m_private_temp;
}

void X11Desktop::open_path(const std::string& path, OpenAs) {
    // Folders and text files alike go to the desktop's default program.
    gchar* argv[] = {const_cast<gchar*>("xdg-open"), const_cast<gchar*>(path.c_str()), nullptr};
    // Without G_SPAWN_DO_NOT_REAP_CHILD GLib forks twice, so no zombie is left to reap.
    const auto flags = static_cast<GSpawnFlags>(G_SPAWN_SEARCH_PATH | G_SPAWN_STDOUT_TO_DEV_NULL |
                                                G_SPAWN_STDERR_TO_DEV_NULL);
    GError* error = nullptr;
    if (!g_spawn_async(nullptr, argv, nullptr, flags, nullptr, nullptr, nullptr, &error)) {
        g_error_free(error);
    }
}

void X11Desktop::notify(const std::string& summary, const std::string& body) {
    BusRef bus(g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr));
    if (!bus) {
        return;
    }
    GText summary_text = valid_utf8(summary);
    GText body_text = valid_utf8(body);
    GVariantBuilder actions;
    g_variant_builder_init(&actions, G_VARIANT_TYPE("as"));
    GVariantBuilder hints;
    g_variant_builder_init(&hints, G_VARIANT_TYPE("a{sv}"));
    GVariant* parameters = g_variant_new("(susssasa{sv}i)", "Glimra", 0u, "", summary_text.get(),
                                         body_text.get(), &actions, &hints, -1);
    // No callback: the reply, or the error when no notification server runs, is dropped.
    g_dbus_connection_call(bus.get(), "org.freedesktop.Notifications",
                           "/org/freedesktop/Notifications", "org.freedesktop.Notifications",
                           "Notify", parameters, nullptr, G_DBUS_CALL_FLAGS_NONE, -1, nullptr,
                           nullptr, nullptr);
}

}  // namespace glimra::platform::x11
