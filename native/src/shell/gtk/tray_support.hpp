// SPDX-License-Identifier: MIT
#pragma once
// Owners for the GLib, GIO and GTK resources of the tray, and the icon set it shows.
#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gio/gio.h>
#include <gtk/gtk.h>

#include <expected>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "shell/gtk/gobject_ptr.hpp"

namespace glimra::shell::gtk::tray_detail {

// A widget we hold a reference of our own on, destroyed with its holder.
struct WidgetDeleter {
    void operator()(GtkWidget* widget) const {
        gtk_widget_destroy(widget);
        g_object_unref(widget);
    }
};
using WidgetRef = std::unique_ptr<GtkWidget, WidgetDeleter>;
inline WidgetRef own_widget(GtkWidget* floating) {
    return WidgetRef(GTK_WIDGET(g_object_ref_sink(floating)));
}

// A cancellable cancelled when its holder goes, so no late reply reaches a dead object.
class Cancellable {
public:
    Cancellable() : m_cancellable(g_cancellable_new()) {}
    ~Cancellable() { g_cancellable_cancel(m_cancellable.get()); }
    Cancellable(const Cancellable&) = delete;
    Cancellable& operator=(const Cancellable&) = delete;
    GCancellable* get() const { return m_cancellable.get(); }

private:
    GObjectPtr<GCancellable> m_cancellable;
};

// An id handed out by GIO that must be given back with `release`.
template <void (*release)(guint)>
class BusId {
public:
    BusId() = default;
    explicit BusId(guint id) : m_id(id) {}
    ~BusId() { reset(); }
    BusId(BusId&& other) noexcept : m_id(std::exchange(other.m_id, 0)) {}
    BusId& operator=(BusId&& other) noexcept {
        if (this != &other) {
            reset();
            m_id = std::exchange(other.m_id, 0);
        }
        return *this;
    }
    void reset() {
        if (m_id != 0) {
            release(std::exchange(m_id, 0));
        }
    }

private:
    guint m_id = 0;
};
using OwnedName = BusId<g_bus_unown_name>;
using WatchedName = BusId<g_bus_unwatch_name>;

// An object exported on a connection, unexported with its holder.
class ExportedObject {
public:
    ExportedObject() = default;
    ExportedObject(GDBusConnection* connection, guint id)
        : m_connection(G_DBUS_CONNECTION(g_object_ref(connection))), m_id(id) {}
    ~ExportedObject() { reset(); }
    ExportedObject(ExportedObject&& other) noexcept
        : m_connection(std::move(other.m_connection)), m_id(std::exchange(other.m_id, 0)) {}
    ExportedObject& operator=(ExportedObject&& other) noexcept {
        if (this != &other) {
            reset();
            m_connection = std::move(other.m_connection);
            m_id = std::exchange(other.m_id, 0);
        }
        return *this;
    }
    void reset() {
        if (m_connection) {
            g_dbus_connection_unregister_object(m_connection.get(), m_id);
            m_connection.reset();
        }
    }

private:
    GObjectPtr<GDBusConnection> m_connection;
    guint m_id = 0;
};

// The program's icon in the sizes the tray offers, from the embedded icon set.
struct IconSet {
    std::vector<GObjectPtr<GdkPixbuf>> sizes;  // smallest first
    GdkPixbuf* smallest() const { return sizes.front().get(); }
};
std::expected<IconSet, std::string> load_icon_set();

// D-Bus "a(iiay)": every size as width, height and ARGB32 pixels in network byte order.
GVariantPtr icon_pixmaps(const IconSet& icons);

}  // namespace glimra::shell::gtk::tray_detail
