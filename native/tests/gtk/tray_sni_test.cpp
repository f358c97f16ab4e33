// SPDX-License-Identifier: MIT
// The tray as a StatusNotifierItem: a watcher of the test's own on the session bus, and the test
// itself as the host that reads the item and its dbusmenu and clicks them.
#include <gtest/gtest.h>

#include <cstring>

#include "desktop_test_support.hpp"
#include "shell/gtk/app_pages.hpp"
#include "shell/gtk/tray.hpp"

namespace glimra::test {
namespace {

// Starts a watcher process on the session bus, lets the tray register with it, then reads the
// item's properties and menu and calls its methods as a desktop panel would. The usual order is
// watcher first, then tray, then the item's bus name from the watcher's list, which addresses the
// calls that follow. Clicks sent over the bus come back through the tray's handlers into m_record,
// which the tests poll while the main loop spins. The last two tests add an XEmbed tray to see
// when the tray falls back to its other icon.
constexpr const char* watcher_name = "org.kde.StatusNotifierWatcher";
constexpr const char* item_interface = "org.kde.StatusNotifierItem";

class TraySni : public ::testing::Test {
protected:
    void SetUp() override { ensure_gtk(); }

    // Returns only after waiting for the watcher's bus name, so a tray created next can find it. A
    // timeout is recorded as a failure but still returns the process.
    std::unique_ptr<ChildProcess> start_watcher(bool reject = false) {
        std::vector<std::string> argv = {system_python, repo_path("tests/tray/sni_watcher.py")};
        if (reject) {
            argv.emplace_back("--reject");
        }
        auto watcher = std::make_unique<ChildProcess>(argv);
        EXPECT_TRUE(spin_until([] { return name_has_owner(watcher_name); }));
        return watcher;
    }

    // Gives an empty list when the property is missing, so it can be polled while the watcher is
    // still coming up.
    static std::vector<std::string> registered_items() {
        std::vector<std::string> items;
        auto properties = all_properties(watcher_name, "/StatusNotifierWatcher", watcher_name);
        if (auto found = properties.find("RegisteredStatusNotifierItems");
            found != properties.end()) {
            gsize count = 0;
            // The array is newly allocated, but its strings still belong to the variant. They are
            // copied into `items` first, and then g_free releases the array alone.
            const gchar** names = g_variant_get_strv(found->second.get(), &count);
            items.assign(names, names + count);
            g_free(names);
        }
        return items;
    }

    // Creates the tray and waits until the watcher holds it; returns the item's bus name.
    std::string create_registered_tray() {
        auto created = shell::gtk::Tray::create(program_tray_config(), record_into(m_record));
        EXPECT_TRUE(created.has_value()) << (created ? "" : created.error());
        if (created) {
            m_tray = std::move(*created);
        }
        // Success of create() does not yet mean the item is listed, so the test waits for the
        // watcher's own view. The size must be exactly 1, so a second registration fails too.
        EXPECT_TRUE(spin_until([] { return registered_items().size() == 1; }));
        auto items = registered_items();
        // The wait above may have timed out without stopping the test, and front() must not be
        // called on an empty list.
        return items.empty() ? "" : items.front();
    }

    // Declared before m_tray so that it is destroyed after it: the tray's handlers write here.
    TrayRecord m_record;
    std::unique_ptr<shell::gtk::Tray> m_tray;
};

// Turns an absent property into text that fails the comparison with a readable message, where GLib
// would be handed a null variant.
std::string string_of(const Variant& value) {
    return value ? g_variant_get_string(value.get(), nullptr) : "<missing>";
}

TEST_F(TraySni, RegistersUnderItsOwnNameWithTheProgramsProperties) {
    auto watcher = start_watcher();
    const std::string item = create_registered_tray();
    // The name carries this process's id. The part after the last dash is left open, so the test
    // does not depend on its value.
    EXPECT_TRUE(item.starts_with("org.kde.StatusNotifierItem-" + std::to_string(getpid()) + "-"))
        << item;

    auto properties = all_properties(item, "/StatusNotifierItem", item_interface);
    EXPECT_EQ(string_of(properties["Id"]), "main");
    EXPECT_EQ(string_of(properties["Category"]), "ApplicationStatus");
    EXPECT_EQ(string_of(properties["Title"]), "Glimra");
    EXPECT_EQ(string_of(properties["Status"]), "Active");
    // Stops here when the property is absent, because the next line reads the variant without
    // checking it.
    ASSERT_TRUE(properties["ItemIsMenu"]);
    EXPECT_FALSE(g_variant_get_boolean(properties["ItemIsMenu"].get()));
    EXPECT_EQ(string_of(properties["Menu"]), "/MenuBar");

    ASSERT_TRUE(properties["ToolTip"]);
    const gchar* tip_title = nullptr;
    // The tooltip is a tuple of icon name, pixmaps, title and text, so index 2 is the title. "&s"
    // lends a pointer into the variant, valid only while `properties` keeps it.
    g_variant_get_child(properties["ToolTip"].get(), 2, "&s", &tip_title);
    EXPECT_STREQ(tip_title, "Glimra: click or Print Screen to capture");

    // A countdown changes it, and hosts are told.
    m_tray->set_tooltip("Glimra: capture in 3 s");
    // The first map is a snapshot and would still show the old title, so the properties are
    // fetched again.
    auto changed = all_properties(item, "/StatusNotifierItem", item_interface);
    g_variant_get_child(changed["ToolTip"].get(), 2, "&s", &tip_title);
    EXPECT_STREQ(tip_title, "Glimra: capture in 3 s");
}

// The pixmaps are ARGB32 in network byte order: A, R, G, B per pixel.
TEST_F(TraySni, IconPixmapsCarryTheEmbeddedIconsAsArgb) {
    auto watcher = start_watcher();
    const std::string item = create_registered_tray();
    auto properties = all_properties(item, "/StatusNotifierItem", item_interface);
    ASSERT_TRUE(properties["IconPixmap"]);
    GVariant* pixmaps = properties["IconPixmap"].get();
    ASSERT_EQ(g_variant_n_children(pixmaps), 2u);

    // The order matters: the item must offer the 32 pixel icon first and the 128 pixel one second.
    const std::pair<int, const char*> sizes[] = {{32, "32x32.png"}, {128, "128x128.png"}};
    for (std::size_t i = 0; i < 2; ++i) {
        gint width = 0;
        gint height = 0;
        GVariant* bytes = nullptr;
        // "@ay" hands out a reference of its own to the byte array, which is dropped at the end of
        // the round.
        g_variant_get_child(pixmaps, i, "(ii@ay)", &width, &height, &bytes);
        gsize length = 0;
        const auto* argb = static_cast<const guint8*>(g_variant_get_fixed_array(bytes, &length, 1));
        EXPECT_EQ(width, sizes[i].first);
        EXPECT_EQ(height, sizes[i].first);
        // Four bytes per pixel without padding: 32 x 32 gives 4096 bytes and 128 x 128 gives
        // 65536. The pixel loop relies on this bound, hence ASSERT.
        ASSERT_EQ(length, static_cast<gsize>(width) * height * 4);

        GdkPixbuf* png = gdk_pixbuf_new_from_resource(
            shell::gtk::icon_resource(sizes[i].second).c_str(), nullptr);
        ASSERT_NE(png, nullptr);
        const guint8* rgba = gdk_pixbuf_read_pixels(png);
        const int stride = gdk_pixbuf_get_rowstride(png);
        int mismatches = 0;
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                // Rows in the pixbuf are `stride` bytes apart and may be padded, while the item's
                // rows follow each other directly, so the two offsets are computed differently.
                const guint8* in = rgba + y * stride + x * 4;
                const guint8* out = argb + (static_cast<std::size_t>(y) * width + x) * 4;
                // The pixbuf holds R, G, B, A and the item A, R, G, B. A source pixel 10, 20, 30,
                // 255 must arrive as 255, 10, 20, 30. Mismatches are counted so that a wrong order
                // gives one failure, not thousands.
                mismatches +=
                    out[0] != in[3] || out[1] != in[0] || out[2] != in[1] || out[3] != in[2];
            }
        }
        EXPECT_EQ(mismatches, 0) << "size " << width;
        g_object_unref(png);
        g_variant_unref(bytes);
    }
}

TEST_F(TraySni, ActivateIsALeftClickAndOtherClicksDoNothing) {
    auto watcher = start_watcher();
    const std::string item = create_registered_tray();
    std::string error;
    EXPECT_TRUE(call_method(item, "/StatusNotifierItem", item_interface, "Activate",
                            g_variant_new("(ii)", 10, 10), &error))
        << error;
    EXPECT_TRUE(spin_until([&] { return m_record.left_clicks == 1; }));

    EXPECT_TRUE(call_method(item, "/StatusNotifierItem", item_interface, "SecondaryActivate",
                            g_variant_new("(ii)", 10, 10)));
    EXPECT_TRUE(call_method(item, "/StatusNotifierItem", item_interface, "Scroll",
                            g_variant_new("(is)", 120, "vertical")));
    // There is no event to wait for when nothing should happen, so a wrong click gets 100 ms to
    // show up before the counts are checked.
    spin_for(100ms);
    EXPECT_EQ(m_record.left_clicks, 1);
    EXPECT_TRUE(m_record.menu_items.empty());
}

// One menu entry as the host sees it. A property that was not sent keeps its default here, so an
// empty type or toggle type means a plain entry.
struct MenuChild {
    gint id = 0;
    std::string label;
    std::string type;
    std::string toggle_type;
    gint toggle_state = -1;  // absent
};

std::vector<MenuChild> menu_children(const std::string& item) {
    std::vector<MenuChild> children;
    // Parent 0 is the root, depth -1 asks for the whole tree, and an empty name list asks for all
    // properties.
    Variant layout = call_method(item, "/MenuBar", "com.canonical.dbusmenu", "GetLayout",
                                 g_variant_new("(ii@as)", 0, -1, g_variant_new_strv(nullptr, 0)));
    // A failed call gives an empty list, which the caller's size check reports.
    if (!layout) {
        return children;
    }
    // Child 0 of the reply is the layout's revision number, and child 1 is the root entry.
    Variant root(g_variant_get_child_value(layout.get(), 1));  // (ia{sv}av)
    Variant items(g_variant_get_child_value(root.get(), 2));   // av
    for (gsize i = 0; i < g_variant_n_children(items.get()); ++i) {
        Variant boxed(g_variant_get_child_value(items.get(), i));
        // The children are boxed as variants, so each must be unwrapped before its id and
        // properties can be read.
        Variant child(g_variant_get_variant(boxed.get()));
        MenuChild entry;
        GVariant* props = nullptr;
        g_variant_get_child(child.get(), 0, "i", &entry.id);
        g_variant_get_child(child.get(), 1, "@a{sv}", &props);
        const gchar* text = nullptr;
        // The lookup returns false and leaves `text` alone when the key is absent. The text is
        // borrowed from `props`, so it is copied before the unref below.
        if (g_variant_lookup(props, "label", "&s", &text)) {
            entry.label = text;
        }
        if (g_variant_lookup(props, "type", "&s", &text)) {
            entry.type = text;
        }
        if (g_variant_lookup(props, "toggle-type", "&s", &text)) {
            entry.toggle_type = text;
        }
        g_variant_lookup(props, "toggle-state", "i", &entry.toggle_state);
        g_variant_unref(props);
        children.push_back(entry);
    }
    return children;
}

TEST_F(TraySni, DbusmenuHasTheEntriesInOrderAndClicksReachTheHandler) {
    auto watcher = start_watcher();
    const std::string item = create_registered_tray();
    const auto children = menu_children(item);
    ASSERT_EQ(children.size(), 9u);
    EXPECT_EQ(children[0].label, "Capture area   (PrtScn / Alt+Shift+A)");
    EXPECT_EQ(children[1].label, "Capture in 3 s");
    EXPECT_EQ(children[2].label, "Capture in 10 s");
    EXPECT_EQ(children[3].label, "Capture whole screen");
    EXPECT_EQ(children[4].label, "Open screenshots folder");
    EXPECT_EQ(children[5].label, "Settings...");
    EXPECT_EQ(children[6].label, "Start with the desktop");
    EXPECT_EQ(children[7].type, "separator");
    EXPECT_EQ(children[8].label, "Quit Glimra");
    EXPECT_EQ(children[0].toggle_type, "");
    EXPECT_EQ(children[6].toggle_type, "checkmark");
    EXPECT_EQ(children[6].toggle_state, 0);

    // Clicked out of menu order, so the handler's list proves that each id leads to its own entry:
    // 8 is quit, 0 capture, 4 folder and 6 autostart.
    for (std::size_t i : {8u, 0u, 4u, 6u}) {
        EXPECT_TRUE(call_method(
            item, "/MenuBar", "com.canonical.dbusmenu", "Event",
            g_variant_new("(isvu)", children[i].id, "clicked", g_variant_new_int32(0), 0u)));
    }
    EXPECT_TRUE(spin_until([&] { return m_record.menu_items.size() == 4; }));
    EXPECT_EQ(m_record.menu_items,
              (std::vector<std::string>{"quit", "capture", "folder", "autostart"}));
    EXPECT_EQ(m_record.left_clicks, 0);

    // A click only asks; the state shown is the one the program sets.
    EXPECT_EQ(menu_children(item)[6].toggle_state, 0);
    m_tray->set_checked("autostart", true);
    // The layout is fetched anew on each try, so this passes once the new state is visible over
    // the bus.
    EXPECT_TRUE(spin_until([&] { return menu_children(item)[6].toggle_state == 1; }));
    m_tray->set_checked("autostart", false);
    EXPECT_TRUE(spin_until([&] { return menu_children(item)[6].toggle_state == 0; }));
}

TEST_F(TraySni, ContextMenuOpensTheItemsOwnMenu) {
    auto watcher = start_watcher();
    const std::string item = create_registered_tray();
    // Makes sure that the menu found below was opened by the call and was not already there.
    EXPECT_EQ(open_popup_menu(), nullptr);
    EXPECT_TRUE(call_method(item, "/StatusNotifierItem", item_interface, "ContextMenu",
                            g_variant_new("(ii)", 100, 100)));
    ASSERT_TRUE(spin_until([] { return open_popup_menu() != nullptr; }));
    GtkWidget* menu = open_popup_menu();
    int x = 0;
    int y = 0;
    // A GtkMenu sits inside a popup window of its own, so the screen position is read from the
    // toplevel.
    gdk_window_get_origin(gtk_widget_get_window(gtk_widget_get_toplevel(menu)), &x, &y);
    EXPECT_EQ(std::make_pair(x, y), std::make_pair(100, 100)) << "opens where the host asked";
    // An open menu holds an input grab, so it is closed before the next test.
    gtk_menu_popdown(GTK_MENU(menu));
}

TEST_F(TraySni, SwitchesToTheXembedIconWhileTheWatcherIsGone) {
    XembedTray xembed;
    ASSERT_TRUE(xembed.running());
    auto watcher = start_watcher();
    create_registered_tray();
    // Gives a wrongly created XEmbed icon time to dock. Checking at once could pass before it
    // appeared.
    spin_for(200ms);
    EXPECT_EQ(embedded_status_icon(), nullptr) << "no XEmbed icon while the watcher has the item";

    watcher->stop();
    EXPECT_TRUE(spin_until([] { return embedded_status_icon() != nullptr; }));

    watcher = start_watcher();
    // The test does not create a new tray here: the existing one has to notice the returning
    // watcher and register again, and only then give up its XEmbed icon.
    EXPECT_TRUE(spin_until([] { return registered_items().size() == 1; }));
    EXPECT_TRUE(spin_until([] { return embedded_status_icon() == nullptr; }));
}

TEST_F(TraySni, AWatcherThatRefusesTheItemLeavesTheXembedIcon) {
    XembedTray xembed;
    ASSERT_TRUE(xembed.running());
    auto watcher = start_watcher(/*reject=*/true);
    auto created = shell::gtk::Tray::create(program_tray_config(), record_into(m_record));
    // A refusal by the watcher must not make create() fail, since the tray can still be shown the
    // other way.
    ASSERT_TRUE(created.has_value());
    m_tray = std::move(*created);
    EXPECT_TRUE(spin_until([] { return embedded_status_icon() != nullptr; }));
}

}  // namespace
}  // namespace glimra::test
