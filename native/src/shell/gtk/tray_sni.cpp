// SPDX-License-Identifier: MIT
#include "shell/gtk/tray_sni.hpp"

#include <unistd.h>

#include <atomic>
#include <cstring>

namespace glimra::shell::gtk::tray_detail {

namespace {

// Puts one tray item on a D-Bus connection and announces it to the StatusNotifierWatcher.
// SniItem::create exports the object and then requests its bus name; the registration call goes
// out once the name is owned and a watcher is present, whichever comes first. Method calls,
// property reads and bus events enter through free functions that cast their user data back to the
// SniItem, so the item must stay at one address while it is exported. The watcher's answer, or the
// loss of the name, reaches the owner through SniEvents::registered.
constexpr const char* item_interface = "org.kde.StatusNotifierItem";

// GDBus checks incoming calls against this description before on_method runs, which is why call()
// can unpack "(ii)" without testing the type. Each property here needs an entry of the same name
// and type in the table in property().
constexpr const char* item_xml = R"xml(<node>
  <interface name="org.kde.StatusNotifierItem">
    <property name="Category" type="s" access="read"/>
    <property name="Id" type="s" access="read"/>
    <property name="Title" type="s" access="read"/>
    <property name="Status" type="s" access="read"/>
    <property name="WindowId" type="i" access="read"/>
    <property name="IconThemePath" type="s" access="read"/>
    <property name="IconName" type="s" access="read"/>
    <property name="IconPixmap" type="a(iiay)" access="read"/>
    <property name="OverlayIconName" type="s" access="read"/>
    <property name="OverlayIconPixmap" type="a(iiay)" access="read"/>
    <property name="AttentionIconName" type="s" access="read"/>
    <property name="AttentionIconPixmap" type="a(iiay)" access="read"/>
    <property name="AttentionMovieName" type="s" access="read"/>
    <property name="ToolTip" type="(sa(iiay)ss)" access="read"/>
    <property name="ItemIsMenu" type="b" access="read"/>
    <property name="Menu" type="o" access="read"/>
    <method name="ContextMenu"><arg type="i" direction="in"/><arg type="i" direction="in"/></method>
    <method name="Activate"><arg type="i" direction="in"/><arg type="i" direction="in"/></method>
    <method name="SecondaryActivate"><arg type="i" direction="in"/><arg type="i" direction="in"/></method>
    <method name="Scroll"><arg type="i" direction="in"/><arg type="s" direction="in"/></method>
    <signal name="NewTitle"/>
    <signal name="NewIcon"/>
    <signal name="NewAttentionIcon"/>
    <signal name="NewOverlayIcon"/>
    <signal name="NewToolTip"/>
    <signal name="NewStatus"><arg type="s"/></signal>
  </interface>
</node>)xml";

// An empty array has no child to infer a type from, so the element type is spelled out. The result
// is floating, and whoever takes it owns it.
GVariant* no_pixmaps() {
    return g_variant_new_array(G_VARIANT_TYPE("(iiay)"), nullptr, 0);
}

// The handler receives ownership of the invocation, and call() gives it up by answering exactly
// once.
void on_method(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* method,
               GVariant* parameters, GDBusMethodInvocation* invocation, gpointer item) {
    static_cast<SniItem*>(item)->call(method, parameters, invocation);
}

GVariant* on_get_property(GDBusConnection*, const gchar*, const gchar*, const gchar*,
                          const gchar* name, GError** error, gpointer item) {
    GVariant* value = static_cast<const SniItem*>(item)->property(name);
    // GDBus expects either a value or a set error, so a null from property() has to be turned into
    // an error here.
    if (value == nullptr) {
        g_set_error(error, G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_PROPERTY, "no property %s", name);
    }
    return value;
}

// The null slot is the property setter: every property in the XML is read-only.
const GDBusInterfaceVTable item_vtable = {on_method, on_get_property, nullptr, {}};

void on_name_acquired(GDBusConnection*, const gchar*, gpointer item) {
    static_cast<SniItem*>(item)->name_acquired();
}

void on_name_lost(GDBusConnection*, const gchar*, gpointer item) {
    static_cast<SniItem*>(item)->name_lost();
}

void on_registered(GObject* connection, GAsyncResult* result, gpointer item) {
    g_autoptr(GError) error = nullptr;
    g_autoptr(GVariant) reply =
        g_dbus_connection_call_finish(G_DBUS_CONNECTION(connection), result, &error);
    // Any reply without an error counts as acceptance; its contents are not read.
    if (reply != nullptr) {
        static_cast<SniItem*>(item)->registration_answered(true);
        return;
    }
    // A cancelled call belongs to an item that may be gone already.
    if (!g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED)) {
        // Timeouts and a watcher that is not running end up here too, not just a refusal.
        static_cast<SniItem*>(item)->registration_answered(false);
    }
}

// One name per item: "-<pid>-<n>" as other StatusNotifierItems name themselves.
std::string next_bus_name() {
    // Shared by all items in the process and incremented before use: with pid 4321 the first item
    // is org.kde.StatusNotifierItem-4321-1, the next ends in -2.
    static std::atomic<unsigned> count{0};
    return "org.kde.StatusNotifierItem-" + std::to_string(getpid()) + "-" + std::to_string(++count);
}

}  // namespace

// Only fills the members; nothing reaches the bus until create() exports the item. The title falls
// back to config.id when GLib has no application name.
SniItem::SniItem(GDBusConnection* connection, const TrayConfig& config, const IconSet& icons,
                 SniEvents events, MenuCallback on_menu_item)
    : m_connection(G_DBUS_CONNECTION(g_object_ref(connection))),
      m_bus_name(next_bus_name()),
      m_id(config.id),
      m_title(g_get_application_name() != nullptr ? g_get_application_name() : config.id),
      m_tooltip(config.tooltip),
      m_pixmaps(icon_pixmaps(icons)),
      m_events(std::move(events)),
      m_menu(sni_menu_path, config.menu, std::move(on_menu_item)) {}

std::expected<std::unique_ptr<SniItem>, std::string> SniItem::create(GDBusConnection* connection,
                                                                     const TrayConfig& config,
                                                                     const IconSet& icons,
                                                                     SniEvents events,
                                                                     MenuCallback on_menu_item) {
    // Allocated before the export because its address becomes the callbacks' user data. Moving the
    // unique_ptr out to the caller leaves that address unchanged.
    std::unique_ptr<SniItem> item(
        new SniItem(connection, config, icons, std::move(events), std::move(on_menu_item)));
    g_autoptr(GError) error = nullptr;
    g_autoptr(GDBusNodeInfo) node = g_dbus_node_info_new_for_xml(item_xml, &error);
    if (!node) {
        return std::unexpected(std::string("tray item interface: ") + error->message);
    }
    // The connection keeps its own reference to the interface description.
    const guint id = g_dbus_connection_register_object(
        connection, sni_object_path, g_dbus_node_info_lookup_interface(node, item_interface),
        &item_vtable, item.get(), nullptr, &error);
    // GIO never hands out 0 as a registration id, so 0 means failure and error is set.
    if (id == 0) {
        return std::unexpected(std::string("tray item export: ") + error->message);
    }
    item->m_object = ExportedObject(connection, id);
    // Requested after the export, so a peer that sees the name appear finds the object already
    // there. With DO_NOT_QUEUE a name that is already taken leads to on_name_lost instead of a
    // wait in the queue.
    item->m_name = OwnedName(g_bus_own_name_on_connection(
        connection, item->m_bus_name.c_str(), G_BUS_NAME_OWNER_FLAGS_DO_NOT_QUEUE, on_name_acquired,
        on_name_lost, item.get(), nullptr));
    return item;
}

// Returns a new floating value or an added reference, both of which GDBus takes over; IconPixmap
// needs the added one so that m_pixmaps keeps its own. An unknown name gives null.
GVariant* SniItem::property(const char* name) const {
    struct Property {
        const char* name;
        GVariant* (*value)(const SniItem&);
    };
    // Lambdas without captures convert to plain function pointers, so the table is built once and
    // serves every item, which is passed in as the argument.
    static const Property properties[] = {
        {"Category", [](const SniItem&) { return g_variant_new_string("ApplicationStatus"); }},
        {"Id", [](const SniItem& s) { return g_variant_new_string(s.m_id.c_str()); }},
        {"Title", [](const SniItem& s) { return g_variant_new_string(s.m_title.c_str()); }},
        {"Status", [](const SniItem&) { return g_variant_new_string("Active"); }},
        {"WindowId", [](const SniItem&) { return g_variant_new_int32(0); }},
        {"IconThemePath", [](const SniItem&) { return g_variant_new_string(""); }},
        {"IconName", [](const SniItem&) { return g_variant_new_string(""); }},
        {"IconPixmap", [](const SniItem& s) { return g_variant_ref(s.m_pixmaps.get()); }},
        {"OverlayIconName", [](const SniItem&) { return g_variant_new_string(""); }},
        {"OverlayIconPixmap", [](const SniItem&) { return no_pixmaps(); }},
        {"AttentionIconName", [](const SniItem&) { return g_variant_new_string(""); }},
        {"AttentionIconPixmap", [](const SniItem&) { return no_pixmaps(); }},
        {"AttentionMovieName", [](const SniItem&) { return g_variant_new_string(""); }},
        {"ToolTip",
         [](const SniItem& s) {
             // "@" adds a reference of its own to the shared pixmaps.
             return g_variant_new("(s@a(iiay)ss)", "", s.m_pixmaps.get(), s.m_tooltip.c_str(), "");
         }},
        {"ItemIsMenu", [](const SniItem&) { return g_variant_new_boolean(FALSE); }},
        {"Menu", [](const SniItem&) { return g_variant_new_object_path(sni_menu_path); }},
    };
    for (const auto& property : properties) {
        if (std::strcmp(property.name, name) == 0) {
            return property.value(*this);
        }
    }
    return nullptr;
}

void SniItem::call(const char* method, GVariant* parameters, GDBusMethodInvocation* invocation) {
    // Answer first: the host should not wait while a capture runs.
    g_dbus_method_invocation_return_value(invocation, nullptr);
    if (std::strcmp(method, "Activate") == 0 && m_events.activate) {
        m_events.activate();
    } else if (std::strcmp(method, "ContextMenu") == 0 && m_events.context_menu) {
        gint x = 0;
        gint y = 0;
        g_variant_get(parameters, "(ii)", &x, &y);
        m_events.context_menu(x, y);
    }
    // SecondaryActivate (middle click) and Scroll do nothing of ours.
}

// Passing true again sends a fresh registration, as a restarted watcher needs. Passing false
// cancels a pending call without reporting anything through registered.
void SniItem::set_watcher_present(bool present) {
    m_watcher_present = present;
    if (!present) {
        m_registration.reset();
        return;
    }
    try_register();
}

void SniItem::name_acquired() {
    m_name_owned = true;
    try_register();
}

// Also runs when the name could not be obtained in the first place. The flag is cleared first, so
// a watcher appearing later does not trigger a registration under a name the item lacks.
void SniItem::name_lost() {
    m_name_owned = false;
    m_registration.reset();
    // Without a watcher there was no registration to lose, so the owner is not told.
    if (m_watcher_present && m_events.registered) {
        m_events.registered(false);
    }
}

void SniItem::try_register() {
    // Both callers may arrive too early: if the name comes first, this returns, and the later
    // set_watcher_present(true) sends the call.
    if (!m_name_owned || !m_watcher_present) {
        return;
    }
    m_registration = std::make_unique<Cancellable>();  // drops an older call still on its way
    // NO_AUTO_START keeps the bus from launching a watcher just for this call, and -1 selects the
    // default timeout. Passing a raw this relies on m_registration being cancelled when the item
    // is destroyed.
    g_dbus_connection_call(
        m_connection.get(), sni_watcher_name, "/StatusNotifierWatcher", sni_watcher_name,
        "RegisterStatusNotifierItem", g_variant_new("(s)", m_bus_name.c_str()), nullptr,
        G_DBUS_CALL_FLAGS_NO_AUTO_START, -1, m_registration->get(), on_registered, this);
}

void SniItem::registration_answered(bool accepted) {
    if (m_events.registered) {
        m_events.registered(accepted);
    }
}

void SniItem::set_tooltip(const std::string& tooltip) {
    // Stored before the signal, which carries no text: hosts react by reading the ToolTip property
    // again and must find the new value.
    m_tooltip = tooltip;
    g_dbus_connection_emit_signal(m_connection.get(), nullptr, sni_object_path, item_interface,
                                  "NewToolTip", nullptr, nullptr);
}

}  // namespace glimra::shell::gtk::tray_detail
