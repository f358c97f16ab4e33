// SPDX-License-Identifier: MIT
#include "shell/gtk/portal_shortcuts.hpp"

#include <gio/gio.h>

#include <algorithm>
#include <optional>
#include <vector>

namespace glimra::shell::gtk {

namespace {

// Registers system-wide shortcuts by talking D-Bus to the desktop portal and hands presses and
// releases to one handler. Impl holds the state: the list of wanted shortcuts, the handle of the
// open session and the two signal subscriptions. add and remove edit that list and call
// create_session, which closes the old session, asks for a new one with the whole list and blocks
// until the Response signal or a timeout. Later Activated and Deactivated signals reach on_signal,
// which matches their id against portal_id of the listed shortcuts. open comes first, since it
// supplies the bus and the subscriptions.
constexpr const char* portal = "org.freedesktop.portal.Desktop";
constexpr const char* portal_path = "/org/freedesktop/portal/desktop";
constexpr const char* shortcuts_interface = "org.freedesktop.portal.GlobalShortcuts";
// The desktop keeps its bindings under this name (a host program has no app id there).
constexpr const char* session_token = "glimra";
// The portal answers at once when nothing asks the user; a start must not hang on it.
constexpr int answer_ms = 3000;

std::string lower(std::string text) {
    for (char& c : text) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return text;
}

// The portal's answer to one request: the Response signal on the request's path.
struct Answer {
    std::optional<guint32> code;
    GVariant* results = nullptr;
    ~Answer() {
        if (results) g_variant_unref(results);
    }
};

void on_response(GDBusConnection*, const char*, const char*, const char*, const char*,
                 GVariant* parameters, gpointer data) {
    auto* answer = static_cast<Answer*>(data);
    guint32 code = 2;
    GVariant* results = nullptr;
    g_variant_get(parameters, "(u@a{sv})", &code, &results);
    answer->code = code;
    if (answer->results) g_variant_unref(answer->results);
    answer->results = results;
}

// The request path the portal will answer on, for our own handle token.
std::string request_path(GDBusConnection* bus, const std::string& token) {
    // Worked through for the bus name ":1.42" and the token "glimra_1": the colon goes, the dot
    // becomes an underscore, and the path ends in "/request/1_42/glimra_1".
    std::string sender = g_dbus_connection_get_unique_name(bus) + 1;  // without the ':'
    std::replace(sender.begin(), sender.end(), '.', '_');
    return std::string(portal_path) + "/request/" + sender + "/" + token;
}

}  // namespace

// The modifiers come in a fixed order whatever order they were set in: Ctrl and Shift with key "a"
// give "CTRL+SHIFT+a". The key's case is kept, unlike in portal_id.
std::string portal_trigger(const Shortcut& shortcut) {
    std::string out;
    if (shortcut.modifiers & Shortcut::Ctrl) out += "CTRL+";
    if (shortcut.modifiers & Shortcut::Super) out += "LOGO+";
    if (shortcut.modifiers & Shortcut::Alt) out += "ALT+";
    if (shortcut.modifiers & Shortcut::Shift) out += "SHIFT+";
    return out + shortcut.key;
}

// Used to bind a shortcut and to recognise it again in signals and in the portal's answer, so the
// spelling must be the same in all three places. Alt and Shift with "Print" give
// "capture-alt-shift-print".
std::string portal_id(const Shortcut& shortcut) {
    std::string id = "capture";
    if (shortcut.modifiers & Shortcut::Ctrl) id += "-ctrl";
    if (shortcut.modifiers & Shortcut::Super) id += "-super";
    if (shortcut.modifiers & Shortcut::Alt) id += "-alt";
    if (shortcut.modifiers & Shortcut::Shift) id += "-shift";
    return id + "-" + lower(shortcut.key);
}

struct PortalShortcuts::Impl {
    Handler handler;
    GDBusConnection* bus = nullptr;
    std::vector<Shortcut> shortcuts;
    std::string session;  // the open session's handle, empty when none
    guint activated = 0;
    guint deactivated = 0;
    unsigned requests = 0;

    // The order matters: closing the session needs the bus, and both subscriptions hold a raw
    // pointer to this object, so they end before the bus reference is given up.
    ~Impl() {
        close_session();
        if (activated) g_dbus_connection_signal_unsubscribe(bus, activated);
        if (deactivated) g_dbus_connection_signal_unsubscribe(bus, deactivated);
        if (bus) g_object_unref(bus);
    }

    static void on_signal(GDBusConnection*, const char*, const char*, const char*,
                          const char* signal, GVariant* parameters, gpointer data) {
        auto* self = static_cast<Impl*>(data);
        const char* session = nullptr;
        const char* id = nullptr;
        g_variant_get_child(parameters, 0, "&o", &session);
        g_variant_get_child(parameters, 1, "&s", &id);
        // While no session is open the stored handle is empty and no object path equals it, so
        // nothing is passed on.
        if (!session || self->session != session) return;
        for (const Shortcut& shortcut : self->shortcuts) {
            if (portal_id(shortcut) != id) continue;
            const Shortcut copy = shortcut;  // the handler may change the list
            self->handler(copy, std::string_view(signal) == "Activated" ? ShortcutState::Pressed
                                                                        : ShortcutState::Released);
            return;
        }
    }

    // The outcome of Close is ignored and the handle forgotten either way; the call can block for
    // up to answer_ms.
    void close_session() {
        if (session.empty()) return;
        g_autoptr(GVariant) closed = g_dbus_connection_call_sync(
            bus, portal, session.c_str(), "org.freedesktop.portal.Session", "Close", nullptr,
            nullptr, G_DBUS_CALL_FLAGS_NONE, answer_ms, nullptr, nullptr);
        session.clear();
    }

    // A new session bound to every shortcut in the list; the error says why not.
    std::expected<GVariant*, std::string> create_session() {
        // The session token is the same each time, so the old session goes before the new one is
        // asked for. From here until success no session is open.
        close_session();
        // A fresh number for each request, "glimra_1" then "glimra_2", gives each its own path, so
        // a late answer to an earlier one is not taken for this one.
        const std::string token = "glimra_" + std::to_string(++requests);
        const std::string path = request_path(bus, token);
        GVariantBuilder list;
        g_variant_builder_init(&list, G_VARIANT_TYPE("a(sa{sv})"));
        for (const Shortcut& shortcut : shortcuts) {
            GVariantBuilder details;
            g_variant_builder_init(&details, G_VARIANT_TYPE("a{sv}"));
            g_variant_builder_add(&details, "{sv}", "description",
                                  g_variant_new_string("Capture an area of the screen"));
            g_variant_builder_add(&details, "{sv}", "preferred_trigger",
                                  g_variant_new_string(portal_trigger(shortcut).c_str()));
            g_variant_builder_add(&list, "(s@a{sv})", portal_id(shortcut).c_str(),
                                  g_variant_builder_end(&details));
        }
        GVariantBuilder options;
        g_variant_builder_init(&options, G_VARIANT_TYPE("a{sv}"));
        g_variant_builder_add(&options, "{sv}", "handle_token",
                              g_variant_new_string(token.c_str()));
        g_variant_builder_add(&options, "{sv}", "session_handle_token",
                              g_variant_new_string(session_token));
        g_variant_builder_add(&options, "{sv}", "shortcuts", g_variant_builder_end(&list));

        // The answer is waited for on a context of our own, so nothing else runs meanwhile.
        GMainContext* context = g_main_context_new();
        // GDBus delivers a signal on the context that was thread-default when it was subscribed
        // to, so the push has to come before the subscription.
        g_main_context_push_thread_default(context);
        Answer answer;
        // Subscribed before the call, because the Response may arrive before the method's own
        // reply has been handled.
        const guint subscription = g_dbus_connection_signal_subscribe(
            bus, portal, "org.freedesktop.portal.Request", "Response", path.c_str(), nullptr,
            G_DBUS_SIGNAL_FLAGS_NONE, on_response, &answer, nullptr);
        g_autoptr(GError) error = nullptr;
        g_autoptr(GVariant) reply = g_dbus_connection_call_sync(
            bus, portal, portal_path, shortcuts_interface, "CreateSession",
            g_variant_new("(@a{sv})", g_variant_builder_end(&options)), G_VARIANT_TYPE("(o)"),
            G_DBUS_CALL_FLAGS_NONE, answer_ms, nullptr, &error);
        bool timed_out = false;
        // The loop below blocks in each iteration, and this timer is what wakes it when no answer
        // comes. It starts after the call has returned, so closing, calling and waiting can take
        // 3000 ms each, about 9 s in all.
        GSource* timer = g_timeout_source_new(answer_ms);
        g_source_set_callback(
            timer,
            [](gpointer flag) -> gboolean {
                *static_cast<bool*>(flag) = true;
                return G_SOURCE_REMOVE;
            },
            &timed_out, nullptr);
        g_source_attach(timer, context);
        while (reply && !answer.code && !timed_out) g_main_context_iteration(context, TRUE);
        g_source_destroy(timer);
        g_source_unref(timer);
        // on_response writes into the local answer, so the subscription must end before this
        // function returns; the early returns therefore stand below the clean-up.
        g_dbus_connection_signal_unsubscribe(bus, subscription);
        g_main_context_pop_thread_default(context);
        g_main_context_unref(context);
        if (!reply) {
            g_dbus_error_strip_remote_error(error);
            return std::unexpected(std::string("the desktop's shortcuts portal: ") +
                                   error->message);
        }
        // No code means the timer ran out first; 0 is success, and another value means the request
        // was cancelled or ended otherwise.
        if (!answer.code) return std::unexpected("the desktop's shortcuts portal did not answer");
        if (*answer.code != 0) return std::unexpected("the desktop refused the shortcuts");
        const char* handle = nullptr;
        if (!g_variant_lookup(answer.results, "session_handle", "&s", &handle) || !handle) {
            return std::unexpected("the desktop's shortcuts portal gave no session");
        }
        session = handle;
        // An extra reference for the caller, who must unref it; Answer drops its own on the way
        // out.
        return g_variant_ref(answer.results);
    }

    // The trigger the desktop bound to the shortcut, empty when none.
    static std::string bound_trigger(GVariant* results, const Shortcut& shortcut) {
        g_autoptr(GVariant) bound = g_variant_lookup_value(results, "shortcuts", nullptr);
        if (!bound || !g_variant_is_of_type(bound, G_VARIANT_TYPE("a(sa{sv})"))) return {};
        const std::string wanted = portal_id(shortcut);
        GVariantIter iter;
        g_variant_iter_init(&iter, bound);
        const char* id = nullptr;
        GVariant* details = nullptr;
        std::string trigger;
        // Each step yields a new reference to details, released at the end of the body; text
        // borrows from it and so is copied into trigger first.
        while (g_variant_iter_next(&iter, "(&s@a{sv})", &id, &details)) {
            const char* text = nullptr;
            if (wanted == id && g_variant_lookup(details, "trigger_description", "&s", &text)) {
                trigger = text ? text : "";
            }
            g_variant_unref(details);
        }
        return trigger;
    }
};

PortalShortcuts::PortalShortcuts(std::unique_ptr<Impl> impl) : m_impl(std::move(impl)) {}
PortalShortcuts::~PortalShortcuts() = default;

std::unique_ptr<PortalShortcuts> PortalShortcuts::open(Handler handler) {
    g_autoptr(GError) error = nullptr;
    GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
    if (!bus) return nullptr;
    // The interface's version answers only where a portal back end provides it.
    g_autoptr(GVariant) version = g_dbus_connection_call_sync(
        bus, portal, portal_path, "org.freedesktop.DBus.Properties", "Get",
        g_variant_new("(ss)", shortcuts_interface, "version"), G_VARIANT_TYPE("(v)"),
        G_DBUS_CALL_FLAGS_NONE, answer_ms, nullptr, nullptr);
    // No Impl owns the bus reference yet, so it is released by hand.
    if (!version) {
        g_object_unref(bus);
        return nullptr;
    }
    auto impl = std::make_unique<Impl>();
    impl->handler = std::move(handler);
    impl->bus = bus;
    for (const char* signal : {"Activated", "Deactivated"}) {
        // The raw pointer stays valid when the unique_ptr moves, since Impl itself keeps its
        // address; ~Impl ends both subscriptions.
        const guint id = g_dbus_connection_signal_subscribe(
            bus, portal, shortcuts_interface, signal, portal_path, nullptr,
            G_DBUS_SIGNAL_FLAGS_NONE, Impl::on_signal, impl.get(), nullptr);
        (std::string_view(signal) == "Activated" ? impl->activated : impl->deactivated) = id;
    }
    return std::unique_ptr<PortalShortcuts>(new PortalShortcuts(std::move(impl)));
}

std::expected<void, std::string> PortalShortcuts::add(const Shortcut& shortcut) {
    auto& list = m_impl->shortcuts;
    if (std::find(list.begin(), list.end(), shortcut) != list.end()) return {};
    // Added before the session is made, because create_session binds what the list holds; a
    // failure takes it out again.
    list.push_back(shortcut);
    auto results = m_impl->create_session();
    if (!results) {
        list.pop_back();
        return std::unexpected(results.error());
    }
    const std::string trigger = Impl::bound_trigger(*results, shortcut);
    g_variant_unref(*results);
    // The portal can grant the session and still leave this shortcut without a trigger, which add
    // reports as a failure.
    if (trigger.empty()) {
        list.pop_back();
        (void)m_impl->create_session();
        return std::unexpected("the desktop did not bind " + shortcut.text() +
                               " (another program may hold it: see the desktop's shortcut "
                               "settings, under \"glimra\")");
    }
    return {};
}

std::expected<void, std::string> PortalShortcuts::remove(const Shortcut& shortcut) {
    auto& list = m_impl->shortcuts;
    const auto at = std::find(list.begin(), list.end(), shortcut);
    if (at == list.end()) return std::unexpected("not registered");
    list.erase(at);
    if (list.empty()) {
        m_impl->close_session();
        return {};
    }
    auto results = m_impl->create_session();
    if (!results) return std::unexpected(results.error());
    g_variant_unref(*results);
    return {};
}

}  // namespace glimra::shell::gtk
