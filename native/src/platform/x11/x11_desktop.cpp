// SPDX-License-Identifier: MIT
// Folders, xdg-open and desktop notifications of X11Desktop (the clipboard is in
// x11_desktop_clipboard.cpp).
#include "platform/x11/x11_desktop.hpp"

#include <gio/gio.h>

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <string_view>
#include <utility>

namespace glimra::platform::x11 {

namespace {

// Looks up the user's folders, starts xdg-open and sends desktop notifications over the session
// bus. A tagged note goes through notify_replacing to send_tagged and send_notify; the server's
// reply then comes back on the main loop with an id, which is stored for the tag and, when the
// note names a folder, in FolderActions. A later ActionInvoked signal with that id leads back to
// open_file. The tag and folder tables are held by shared_ptr because a reply may arrive after the
// X11Desktop is gone, and each has its own mutex.
bool is_directory(const char* path) {
    return path != nullptr && *path != '\0' && g_file_test(path, G_FILE_TEST_IS_DIR);
}

// XDG base-directory variables count only when they hold an absolute path.
const char* absolute_env(const char* name) {
    // An empty value is not an absolute path either, so it counts as unset.
    const char* value = std::getenv(name);
    return value != nullptr && g_path_is_absolute(value) ? value : nullptr;
}

// D-Bus strings must be UTF-8; texts from file names may not be.
gchar* valid_utf8(const std::string& text) {
    // Returns a new allocation that the caller frees with g_free; send_notify does so through
    // g_autofree.
    return g_utf8_make_valid(text.c_str(), static_cast<gssize>(text.size()));
}

}  // namespace

// The folders that notifications' "Open folder" actions open, by the server's id; the
// ActionInvoked signal is subscribed to on first use.
struct X11Desktop::FolderActions {
    // Guards `folders` and the first-use setup of `bus`. It is released before `open` runs, so
    // starting a program never holds up remember().
    std::mutex mutex;
    std::map<std::uint32_t, std::string> folders;
    // Stays null until remember() first reaches the session bus; once set, the subscription has
    // been requested too, and the reference is ours to drop.
    GDBusConnection* bus = nullptr;
    guint subscription = 0;
    std::function<void(const std::string&)> open;

    // The subscription holds a bare `this`, so it has to be cancelled before the object goes, and
    // while the bus reference is still held.
    ~FolderActions() {
        if (bus) {
            if (subscription) g_dbus_connection_signal_unsubscribe(bus, subscription);
            g_object_unref(bus);
        }
    }

    // Called with the id from a Notify reply. If the bus cannot be reached the folder is not
    // stored, and the next call tries again.
    void remember(std::uint32_t id, const std::string& folder) {
        std::lock_guard lock(mutex);
        if (!bus) {
            bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
            if (!bus) return;
            subscription = g_dbus_connection_signal_subscribe(
                bus, nullptr, "org.freedesktop.Notifications", "ActionInvoked",
                "/org/freedesktop/Notifications", nullptr, G_DBUS_SIGNAL_FLAGS_NONE,
                &FolderActions::on_action, this, nullptr);
        }
        // Assignment, not insertion: a replaced notification keeps its id, and its button must
        // open the newest folder.
        folders[id] = folder;
    }

    // The subscription filters on neither sender nor id, so signals about other programs'
    // notifications arrive here as well; the lookup by id drops them.
    static void on_action(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*,
                          GVariant* parameters, gpointer data) {
        auto* self = static_cast<FolderActions*>(data);
        // g_variant_get below needs exactly this type, and the content comes from another process.
        if (!g_variant_is_of_type(parameters, G_VARIANT_TYPE("(us)"))) return;
        std::uint32_t id = 0;
        const gchar* action = nullptr;
        // "&s" lends a pointer into `parameters`, so `action` is not freed and is valid only as
        // long as the variant.
        g_variant_get(parameters, "(u&s)", &id, &action);
        std::string folder;
        {
            std::lock_guard lock(self->mutex);
            const auto it = self->folders.find(id);
            if (it == self->folders.end() || std::string_view(action) != "open-folder") return;
            // Copied under the lock, since the map may change once the lock is released.
            folder = it->second;
        }
        if (self->open) self->open(folder);
    }
};

// Records the constructing thread as the main thread; set_clipboard_image compares against it to
// decide whether to hand the work over.
X11Desktop::X11Desktop(std::vector<std::string> own_variables)
    : m_tags(std::make_shared<NotifyTags>()),
      m_main_thread(std::this_thread::get_id()),
      m_own_variables(std::move(own_variables)),
      m_folder_actions(std::make_shared<FolderActions>()) {
    // Captures a bare `this` inside an object that pending replies can keep alive longer than the
    // desktop; the destructor clears it for that reason.
    m_folder_actions->open = [this](const std::string& folder) { (void)open_file(folder); };
}

X11Desktop::~X11Desktop() {
    // A reply still under way may hold FolderActions, so its signal handler can run later; with
    // `open` empty it then does nothing.
    m_folder_actions->open = nullptr;
}

std::optional<std::string> X11Desktop::pictures_folder() {
    // GLib returns null when no such folder is configured, which is_directory turns into a plain
    // "no".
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
    // The folder need not exist yet. A relative value is ignored and the home folder is used: with
    // home /home/u the result is /home/u/.local/state.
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
    // Made once under the lock, so concurrent callers get the same folder. If creation fails the
    // member stays empty, the caller gets an empty string and the next call tries again.
    if (m_private_temp.empty()) {
        g_autofree gchar* made = g_dir_make_tmp("glimra-XXXXXX", nullptr);
        if (made) {
            m_private_temp = made;
        }
    }
    return m_private_temp;
}

void X11Desktop::open_path(const std::string& path, OpenAs) {
    // Folders and text files alike go to the desktop's default program.
    (void)open_file(path);
}

// Only names the folder; nothing here creates it or checks that it exists.
std::optional<std::string> X11Desktop::handoff_folder() {
    const char* runtime = absolute_env("XDG_RUNTIME_DIR");
    if (is_directory(runtime)) {
        return std::string(runtime) + "/Glimra";
    }
    const char* cache = g_get_user_cache_dir();
    if (cache == nullptr || !g_path_is_absolute(cache)) {
        return std::nullopt;
    }
    return std::string(cache) + "/Glimra";
}

std::expected<void, std::string> X11Desktop::open_file(const std::string& path) {
    // The arguments go to the program without a shell, so spaces and quotes in the path need no
    // escaping.
    gchar* argv[] = {const_cast<gchar*>("xdg-open"), const_cast<gchar*>(path.c_str()), nullptr};
    // Without G_SPAWN_DO_NOT_REAP_CHILD GLib forks twice, so no zombie is left to reap.
    const auto flags = static_cast<GSpawnFlags>(G_SPAWN_SEARCH_PATH | G_SPAWN_STDOUT_TO_DEV_NULL |
                                                G_SPAWN_STDERR_TO_DEV_NULL);
    g_auto(GStrv) user_env = g_get_environ();
    for (const auto& name : m_own_variables) {
        // g_environ_unsetenv takes over the list and returns the one to use from then on, so the
        // result must be assigned back. Only this copy changes, not the program's own environment.
        user_env = g_environ_unsetenv(user_env, name.c_str());
    }
    g_autoptr(GError) error = nullptr;
    // Success means that xdg-open was started, not that it found a program for the path.
    if (!g_spawn_async(nullptr, argv, user_env, flags, nullptr, nullptr, nullptr, &error)) {
        return std::unexpected("could not start xdg-open: " +
                               std::string(error ? error->message : "unknown error"));
    }
    return {};
}

namespace {

using NotifyReply = std::function<void(std::uint32_t id)>;

// Sends one Notify call; `on_id` (may be empty) gets the server's id, or 0 when none came.
void send_notify(const Notification& note, std::uint32_t replaces, NotifyReply on_id) {
    g_autoptr(GDBusConnection) bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
    if (!bus) {
        // This runs on_id inside the call itself, on the caller's thread, so callers must not hold
        // a lock that on_id takes.
        if (on_id) {
            on_id(0);
        }
        return;
    }
    g_autofree gchar* summary_text = valid_utf8(note.summary);
    g_autofree gchar* body_text = valid_utf8(note.body);
    GVariantBuilder actions;
    g_variant_builder_init(&actions, G_VARIANT_TYPE("as"));
    if (!note.open_folder.empty()) {
        // Actions are a flat list of key and label pairs; this key is the string on_action
        // compares with.
        g_variant_builder_add(&actions, "s", "open-folder");
        g_variant_builder_add(&actions, "s", "Open folder");
    }
    GVariantBuilder hints;
    g_variant_builder_init(&hints, G_VARIANT_TYPE("a{sv}"));
    // Any negative time becomes -1, which leaves the choice to the server: -500 gives -1, while
    // 5000 stays 5000.
    const auto expire = static_cast<gint32>(note.expire.count() < 0 ? -1 : note.expire.count());
    // Consumes both builders, and the call below takes over the floating result, so none of them
    // is freed here. A return added before this line would have to clear the builders.
    GVariant* parameters = g_variant_new("(susssasa{sv}i)", "Glimra", replaces, "", summary_text,
                                         body_text, &actions, &hints, expire);
    if (!on_id) {
        // No callback: the reply, or the error when no notification server runs, is dropped.
        g_dbus_connection_call(bus, "org.freedesktop.Notifications",
                               "/org/freedesktop/Notifications", "org.freedesktop.Notifications",
                               "Notify", parameters, nullptr, G_DBUS_CALL_FLAGS_NONE, -1, nullptr,
                               nullptr, nullptr);
        return;
    }
    auto done = [](GObject* source, GAsyncResult* result, gpointer data) {
        // Takes back the copy allocated for this call, so it is freed once the reply has been
        // handled.
        std::unique_ptr<NotifyReply> reply(static_cast<NotifyReply*>(data));
        // Stays 0 when the call fails, which tells on_id that no id came.
        std::uint32_t id = 0;
        g_autoptr(GVariant) answer =
            g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, nullptr);
        if (answer) {
            g_variant_get(answer, "(u)", &id);
        }
        (*reply)(id);
    };
    // The reply comes on the main loop (workers have no context of their own).
    g_dbus_connection_call(bus, "org.freedesktop.Notifications", "/org/freedesktop/Notifications",
                           "org.freedesktop.Notifications", "Notify", parameters,
                           G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE, -1, nullptr, done,
                           new NotifyReply(std::move(on_id)));
}

}  // namespace

// Per tag: the server's id of the last notification, and what waits for a reply.
struct X11Desktop::NotifyTags {
    // `waiting` is filled only while `awaiting_id` is true; a tag at rest has neither.
    struct Tag {
        std::uint32_t id = 0;
        bool awaiting_id = false;
        std::optional<Notification> waiting;  // only the newest note is worth showing
    };
    std::mutex mutex;
    std::map<std::string, Tag> tags;
};

namespace {

// Sends one note and, from its reply, the one that waited. Say A, B and C share a tag and B and C
// come before A's reply: C overwrites B, the reply with id 7 stores 7, and C goes out replacing 7.
void send_tagged(const std::shared_ptr<X11Desktop::NotifyTags>& tags,
                 const std::shared_ptr<X11Desktop::FolderActions>& actions,
                 const Notification& note, std::uint32_t replaces) {
    send_notify(note, replaces,
                [tags, actions, tag = note.tag, folder = note.open_folder](std::uint32_t id) {
                    if (id != 0 && !folder.empty()) actions->remember(id, folder);
                    std::optional<Notification> next;
                    std::uint32_t replaces_next = 0;
                    {
                        std::lock_guard lock(tags->mutex);
                        auto& state = tags->tags[tag];
                        // Without an answer the old id is kept: its notification may still be
                        // showing.
                        if (id != 0) {
                            state.id = id;
                        }
                        next = std::exchange(state.waiting, std::nullopt);
                        // Stays true when another note follows, so notes arriving meanwhile keep
                        // queueing behind it.
                        state.awaiting_id = next.has_value();
                        replaces_next = state.id;
                    }
                    if (next) {
                        // Sent after the lock is released: without a bus the callback runs at once
                        // and locks the same mutex again.
                        send_tagged(tags, actions, *next, replaces_next);
                    }
                });
}

}  // namespace

void X11Desktop::notify(const std::string& summary, const std::string& body) {
    // Replacing id 0 asks for a new notification; with no callback its id is not kept.
    send_notify(Notification{.summary = summary, .body = body}, 0, nullptr);
}

void X11Desktop::notify_replacing(const Notification& note) {
    std::uint32_t replaces = 0;
    {
        std::lock_guard lock(m_tags->mutex);
        auto& state = m_tags->tags[note.tag];
        if (state.awaiting_id) {
            state.waiting = note;
            return;
        }
        // Set before the lock is released, so a second thread with the same tag queues its note
        // and does not send with an outdated id.
        state.awaiting_id = true;
        replaces = state.id;
    }
    send_tagged(m_tags, m_folder_actions, note, replaces);
}

}  // namespace glimra::platform::x11
