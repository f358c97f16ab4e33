// SPDX-License-Identifier: MIT
// The tray without a StatusNotifierWatcher: a GtkStatusIcon docked in trayer (XEmbed), clicked
// with xdotool like a user would.
#include <gtest/gtest.h>

#include "desktop_test_support.hpp"
#include "shell/gtk/tray.hpp"

namespace glimra::test {
namespace {

// Docks the tray's icon in a running XEmbed tray, clicks it at its place on the screen, and checks
// what the handlers recorded and what the menu shows. The fixture needs a session bus without a
// watcher. It starts the XEmbed tray before the tray under test, waits until the icon is embedded,
// and only then notes where to click. Menu entries are found by their label and clicked at their
// own centre, so the input takes the same path as a user's. The last test does without the
// fixture, because it also needs a run with no system tray.
GtkWidget* menu_item_labelled(GtkWidget* menu, const std::string& label) {
    GtkWidget* found = nullptr;
    GList* children = gtk_container_get_children(GTK_CONTAINER(menu));
    for (GList* l = children; l != nullptr; l = l->next) {
        if (GTK_IS_MENU_ITEM(l->data) &&
            g_strcmp0(gtk_menu_item_get_label(GTK_MENU_ITEM(l->data)), label.c_str()) == 0) {
            found = GTK_WIDGET(l->data);
        }
    }
    g_list_free(children);
    return found;
}

std::vector<std::string> menu_labels(GtkWidget* menu) {
    std::vector<std::string> labels;
    GList* children = gtk_container_get_children(GTK_CONTAINER(menu));
    for (GList* l = children; l != nullptr; l = l->next) {
        // Separators must be tested first: GtkSeparatorMenuItem derives from GtkMenuItem and would
        // otherwise be listed by its label.
        if (GTK_IS_SEPARATOR_MENU_ITEM(l->data)) {
            labels.emplace_back("---");
        } else if (GTK_IS_MENU_ITEM(l->data)) {
            labels.emplace_back(gtk_menu_item_get_label(GTK_MENU_ITEM(l->data)));
        }
    }
    // Frees the list nodes only. The widgets still belong to the menu.
    g_list_free(children);
    return labels;
}

class TrayStatusIcon : public ::testing::Test {
protected:
    void SetUp() override {
        ensure_gtk();
        // With a watcher on the bus the tray would register there and no status icon would be
        // embedded, so the setup stops here.
        ASSERT_FALSE(name_has_owner("org.kde.StatusNotifierWatcher"));
        m_xembed = std::make_unique<XembedTray>();
        ASSERT_TRUE(m_xembed->running());
        auto created = shell::gtk::Tray::create(program_tray_config(), record_into(m_record));
        ASSERT_TRUE(created.has_value()) << created.error();
        m_tray = std::move(*created);
        ASSERT_TRUE(spin_until([] { return embedded_status_icon() != nullptr; }));
        // Let trayer finish laying the icon out before it is clicked.
        spin_for(150ms);
        // Taken once, after the layout has settled. The tests click this point and do not look the
        // icon up again.
        m_icon = screen_centre(embedded_status_icon());
    }
    // A test that fails halfway can leave the menu open, and its grab would swallow the clicks of
    // the next one.
    void TearDown() override {
        if (GtkWidget* menu = open_popup_menu()) {
            gtk_menu_popdown(GTK_MENU(menu));
        }
    }

    TrayRecord m_record;
    // Declared between the record and the tray: the tray goes first, while its XEmbed host still
    // runs, and the record its handlers write to goes last.
    std::unique_ptr<XembedTray> m_xembed;
    std::unique_ptr<shell::gtk::Tray> m_tray;
    std::pair<int, int> m_icon;
};

TEST_F(TrayStatusIcon, LeftClickCapturesAndOpensNoMenu) {
    ASSERT_TRUE(click_at(m_icon, 1));
    EXPECT_TRUE(spin_until([&] { return m_record.left_clicks == 1; }));
    // The count can reach 1 before a second click or a menu turns up, so the test waits a little
    // and checks again.
    spin_for(100ms);
    EXPECT_EQ(m_record.left_clicks, 1);
    EXPECT_EQ(open_popup_menu(), nullptr);
    EXPECT_TRUE(m_record.menu_items.empty());
}

TEST_F(TrayStatusIcon, RightClickOpensTheMenuAndAnEntryReachesTheHandler) {
    ASSERT_TRUE(click_at(m_icon, 3));
    ASSERT_TRUE(spin_until([] { return open_popup_menu() != nullptr; }));
    GtkWidget* menu = open_popup_menu();
    // Compares the whole list, so an added, missing or moved entry fails. The separator appears as
    // "---".
    EXPECT_EQ(menu_labels(menu),
              (std::vector<std::string>{"Capture area   (PrtScn / Alt+Shift+A)", "Capture in 3 s",
                                        "Capture in 10 s", "Capture whole screen",
                                        "Open screenshots folder", "Settings...",
                                        "Start with the desktop", "---", "Quit Glimra"}));
    EXPECT_EQ(m_record.left_clicks, 0) << "the right button starts no capture";

    GtkWidget* folder = menu_item_labelled(menu, "Open screenshots folder");
    ASSERT_NE(folder, nullptr);
    ASSERT_TRUE(click_at(screen_centre(folder), 1));
    EXPECT_TRUE(spin_until([&] { return m_record.menu_items.size() == 1; }));
    EXPECT_EQ(m_record.menu_items, std::vector<std::string>{"folder"});
    // Choosing an entry must also close the menu, which the main loop may do only after the
    // handler has run.
    EXPECT_TRUE(spin_until([] { return open_popup_menu() == nullptr; }));
    EXPECT_EQ(m_record.left_clicks, 0);
}

TEST_F(TrayStatusIcon, TheCheckItemAsksAndShowsWhatTheProgramSets) {
    ASSERT_TRUE(click_at(m_icon, 3));
    ASSERT_TRUE(spin_until([] { return open_popup_menu() != nullptr; }));
    GtkWidget* check = menu_item_labelled(open_popup_menu(), "Start with the desktop");
    ASSERT_NE(check, nullptr);
    ASSERT_TRUE(GTK_IS_CHECK_MENU_ITEM(check));
    EXPECT_FALSE(gtk_check_menu_item_get_active(GTK_CHECK_MENU_ITEM(check)));
    ASSERT_TRUE(click_at(screen_centre(check), 1));
    EXPECT_TRUE(spin_until([&] { return m_record.menu_items.size() == 1; }));
    EXPECT_EQ(m_record.menu_items, std::vector<std::string>{"autostart"});
    // The widget is read after the click has closed its menu, so the test relies on the tray
    // keeping the menu alive between openings.
    EXPECT_FALSE(gtk_check_menu_item_get_active(GTK_CHECK_MENU_ITEM(check)))
        << "GTK's own toggle is undone until the program says";

    m_tray->set_checked("autostart", true);
    // Checked without running the main loop: set_checked has to update the widget before it
    // returns.
    EXPECT_TRUE(gtk_check_menu_item_get_active(GTK_CHECK_MENU_ITEM(check)));
    // Changing a check item from code makes GTK send the same signals as a click, and the tray
    // must not pass those on. The count therefore stays at 1 from the real click.
    EXPECT_EQ(m_record.menu_items.size(), 1u) << "setting the state is no choice of the user's";
    m_tray->set_checked("autostart", false);
    EXPECT_FALSE(gtk_check_menu_item_get_active(GTK_CHECK_MENU_ITEM(check)));
}

TEST_F(TrayStatusIcon, GoesAwayWithTheTray) {
    m_tray.reset();
    // The XEmbed tray is still running here, so the icon can only vanish because the tray was
    // destroyed.
    EXPECT_TRUE(spin_until([] { return embedded_status_icon() == nullptr; }));
}

// The shell makes its windows once the tray says it has settled: once the icon is embedded
// where a system tray runs, and at once where none does (nothing would ever embed it).
TEST(TrayStatusIconSettles, OnceEmbeddedOrAtOnceWithoutASystemTray) {
    ensure_gtk();
    ASSERT_FALSE(name_has_owner("org.kde.StatusNotifierWatcher"));
    for (const bool with_tray : {false, true}) {
        SCOPED_TRACE(with_tray ? "a system tray runs" : "no system tray");
        std::unique_ptr<XembedTray> xembed;
        if (with_tray) {
            xembed = std::make_unique<XembedTray>();
            ASSERT_TRUE(xembed->running());
        }
        // These are declared before `created` because its callbacks refer to them, and the tray is
        // destroyed first at the end of the round.
        TrayRecord record;
        int settled = 0;
        bool embedded_then = false;
        auto created = shell::gtk::Tray::create(program_tray_config(), record_into(record), [&] {
            ++settled;
            // Records the icon's state at the moment of the callback. Looking after the wait could
            // find an icon that docked later and hide a call that came too early.
            embedded_then = embedded_status_icon() != nullptr;
        });
        ASSERT_TRUE(created.has_value()) << created.error();
        ASSERT_TRUE(spin_until([&] { return settled > 0; }));
        // Without a system tray the callback must come with no icon embedded, and with one it must
        // come after the docking.
        EXPECT_EQ(embedded_then, with_tray);
        EXPECT_EQ(settled, 1);
    }
}

}  // namespace
}  // namespace glimra::test
