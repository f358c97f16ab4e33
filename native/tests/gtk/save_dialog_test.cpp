// SPDX-License-Identifier: MIT
// The save dialog on a real X server and window manager, answered with xdotool from a thread
// of the test while the dialog's own loop runs on the main thread.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "desktop_test_support.hpp"
#include "shell/gtk/save_dialog.hpp"

namespace glimra::test {
namespace {

constexpr const char* dialog_title = "Save screenshot";

// The first shown toplevel of ours that `is` picks, or null.
GtkWidget* shown_toplevel(bool (*is)(GtkWidget*)) {
    GtkWidget* found = nullptr;
    GList* toplevels = gtk_window_list_toplevels();
    for (GList* l = toplevels; l != nullptr && found == nullptr; l = l->next) {
        auto* w = GTK_WIDGET(l->data);
        if (gtk_widget_get_mapped(w) && is(w)) found = w;
    }
    g_list_free(toplevels);
    return found;
}

// The chooser GTK opened for the native dialog.
GtkWidget* open_chooser() {
    return shown_toplevel([](GtkWidget* w) {
        return GTK_IS_FILE_CHOOSER_DIALOG(w) &&
               g_strcmp0(gtk_window_get_title(GTK_WINDOW(w)), dialog_title) == 0;
    });
}

// A question over the chooser: GTK's own about replacing, or ours for a completed name.
GtkWidget* open_question() {
    return shown_toplevel([](GtkWidget* w) { return GTK_IS_MESSAGE_DIALOG(w) ? true : false; });
}

bool confirmation_shown() {
    return open_question() != nullptr;
}

// Keys go where the X input focus is: a window counts once the window manager has handed it
// over, which comes some time after the map and later still under load.
bool has_keyboard(GtkWidget* window) {
    return window != nullptr && gtk_window_has_toplevel_focus(GTK_WINDOW(window));
}

// Waits on a thread other than the main one, where the dialog's loop keeps running.
bool wait_on_main(const std::function<bool()>& condition, std::chrono::milliseconds limit = 10s) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!on_main_thread(condition)) {
        if (std::chrono::steady_clock::now() >= deadline) {
            return false;
        }
        std::this_thread::sleep_for(20ms);
    }
    return true;
}

void keys(std::vector<std::string> args) {
    args.insert(args.begin(), "xdotool");
    run_blocking(args);
}

class SaveDialog : public ::testing::Test {
protected:
    void SetUp() override {
        unsetenv("GTK_USE_PORTAL");  // a portal would answer in place of the dialog
        ensure_gtk();
        m_options = {.title = dialog_title,
                     .filter_name = "PNG image",
                     .filter_extension = "png",
                     .folder = m_dir.path(),
                     .file_name = "Glimra 2025-03-07 14-05-09.png"};
    }

    // Runs the dialog on this (the main) thread while `driver` answers it from another, once
    // the chooser has the keyboard.
    std::expected<std::optional<std::string>, std::string> run(std::function<void()> driver) {
        std::atomic<bool> answered{false};
        bool focused = false;
        std::thread answering([driver, &answered, &focused] {
            focused = wait_on_main([] { return has_keyboard(open_chooser()); }, 20s);
            if (focused) driver();
            answered = true;
        });
        // Should the driver fail, no dialog is left open for ever: a question first, since
        // its own loop runs inside the chooser's.
        const guint watchdog = g_timeout_add_seconds(
            30,
            [](gpointer) -> gboolean {
                GtkWidget* open = open_question();
                if (open == nullptr) open = open_chooser();
                if (open != nullptr) gtk_dialog_response(GTK_DIALOG(open), GTK_RESPONSE_CANCEL);
                return G_SOURCE_CONTINUE;
            },
            nullptr);
        auto result = m_chooser.run(m_options);
        g_source_remove(watchdog);
        // The driver may still look at our windows, which takes the main loop.
        spin_until([&] { return answered.load(); }, 30s);
        answering.join();
        EXPECT_TRUE(focused) << "the chooser never had the keyboard";
        return result;
    }

    TempDir m_dir;
    shell::SaveDialogOptions m_options;
    shell::gtk::SaveChooser m_chooser;
};

TEST_F(SaveDialog, ProposesTheNameInTheFolderWithThePngFilter) {
    std::string filter_name;
    std::vector<std::pair<std::string, bool>> filtered;
    auto result = run([&] {
        on_main_thread([&] {
            auto* chooser = GTK_FILE_CHOOSER(open_chooser());
            GtkFileFilter* filter = gtk_file_chooser_get_filter(chooser);
            filter_name = filter ? gtk_file_filter_get_name(filter) : "<none>";
            for (const char* name : {"a.png", "b.PNG", "c.Png", "d.jpg", "png", "e.png.txt"}) {
                GtkFileFilterInfo info{GTK_FILE_FILTER_DISPLAY_NAME, nullptr, nullptr, name,
                                       nullptr};
                filtered.emplace_back(name, filter && gtk_file_filter_filter(filter, &info));
            }
        });
        keys({"key", "Return"});
    });
    ASSERT_TRUE(result.has_value()) << result.error();
    EXPECT_EQ(*result, m_dir.file("Glimra 2025-03-07 14-05-09.png"));
    EXPECT_EQ(filter_name, "PNG image");
    EXPECT_EQ(filtered, (std::vector<std::pair<std::string, bool>>{{"a.png", true},
                                                                   {"b.PNG", true},
                                                                   {"c.Png", true},
                                                                   {"d.jpg", false},
                                                                   {"png", false},
                                                                   {"e.png.txt", false}}));
}

constexpr const char* no_field = "<no field>";

// The text of the chooser's name field, which has the focus.
std::string typed_name() {
    GtkWidget* chooser = open_chooser();
    GtkWidget* field = chooser ? gtk_window_get_focus(GTK_WINDOW(chooser)) : nullptr;
    return field && GTK_IS_ENTRY(field) ? gtk_entry_get_text(GTK_ENTRY(field)) : no_field;
}

// The chooser's Save button, clicked.
void click_save() {
    on_main_thread([] {
        GtkWidget* save =
            gtk_dialog_get_widget_for_response(GTK_DIALOG(open_chooser()), GTK_RESPONSE_ACCEPT);
        gtk_button_clicked(GTK_BUTTON(save));
    });
}

TEST_F(SaveDialog, APathInTheNameFieldIsTheAnswer) {
    std::filesystem::create_directories(m_dir.file("elsewhere"));
    const std::string typed = m_dir.file("elsewhere/shot.png");
    bool field_seen = false;
    auto result = run([&] {
        // The chooser puts the focus in its name field a moment after it has the keyboard.
        field_seen = wait_on_main([] { return typed_name() != no_field; });
        // What typing leaves there, without keys racing the field's completion, which loads
        // each typed folder when it likes and under load rewrites what is typed meanwhile.
        on_main_thread([&] {
            GtkWidget* field = gtk_window_get_focus(GTK_WINDOW(open_chooser()));
            gtk_entry_set_text(GTK_ENTRY(field), typed.c_str());
        });
        click_save();
    });
    EXPECT_TRUE(field_seen);
    ASSERT_TRUE(result.has_value()) << result.error();
    EXPECT_EQ(*result, typed);
    EXPECT_FALSE(std::filesystem::exists(typed)) << "the dialog itself writes nothing";
}

TEST_F(SaveDialog, EscapeCancels) {
    auto result = run([] { keys({"key", "Escape"}); });
    ASSERT_TRUE(result.has_value()) << result.error();
    EXPECT_EQ(*result, std::nullopt);
}

// GTK's criticals while it is alive, counted instead of printed.
class CriticalCount {
public:
    CriticalCount()
        : m_id(g_log_set_handler(
              "Gtk", static_cast<GLogLevelFlags>(G_LOG_LEVEL_CRITICAL | G_LOG_LEVEL_WARNING),
              [](const gchar*, GLogLevelFlags, const gchar* message, gpointer self) {
                  auto* count = static_cast<CriticalCount*>(self);
                  ++count->m_count;
                  count->m_first = count->m_first.empty() ? message : count->m_first;
              },
              this)) {}
    ~CriticalCount() { g_log_remove_handler("Gtk", m_id); }
    CriticalCount(const CriticalCount&) = delete;
    CriticalCount& operator=(const CriticalCount&) = delete;

    int m_count = 0;
    std::string m_first;

private:
    guint m_id;
};

// The file chooser widget inside the dialog: what GTK's own look-ups hold and time.
GtkWidget* chooser_widget(GtkWidget* widget) {
    if (GTK_IS_FILE_CHOOSER_WIDGET(widget)) return widget;
    if (!GTK_IS_CONTAINER(widget)) return nullptr;
    GtkWidget* found = nullptr;
    GList* children = gtk_container_get_children(GTK_CONTAINER(widget));
    for (GList* l = children; l != nullptr && found == nullptr; l = l->next) {
        found = chooser_widget(GTK_WIDGET(l->data));
    }
    g_list_free(children);
    return found;
}

// A cancel within 150 ms of a change to the name field (the completion rewriting it as the
// folder loads, or a key), while GTK's own folder look-up still holds the chooser: the test's
// reference stands in for that look-up, which under load outlives the answer. The chooser
// must not be destroyed under the field's pending timer, and it serves the next save.
TEST_F(SaveDialog, ACancelRightAfterTheNameChangesLeavesNoTimerOnAGoneChooser) {
    CriticalCount criticals;
    GtkWidget* held = nullptr;
    auto result = run([&] {
        on_main_thread([&] {
            GtkWidget* chooser = open_chooser();
            held = GTK_WIDGET(g_object_ref(chooser_widget(chooser)));
            GtkWidget* field = gtk_window_get_focus(GTK_WINDOW(chooser));
            if (field != nullptr && GTK_IS_ENTRY(field)) gtk_entry_set_text(GTK_ENTRY(field), "Gl");
            gtk_dialog_response(GTK_DIALOG(chooser), GTK_RESPONSE_DELETE_EVENT);
        });
    });
    ASSERT_TRUE(result.has_value()) << result.error();
    EXPECT_EQ(*result, std::nullopt);
    // What is checked is that nothing fires: the loop runs well past the field's 150 ms timer.
    spin_for(400ms);
    EXPECT_EQ(criticals.m_count, 0) << criticals.m_first;
    if (held != nullptr) g_object_unref(held);

    auto again = run([] { keys({"key", "Return"}); });
    ASSERT_TRUE(again.has_value()) << again.error();
    EXPECT_EQ(*again, m_dir.file("Glimra 2025-03-07 14-05-09.png"));
}

TEST_F(SaveDialog, AnExistingFileIsReplacedOnlyAfterConfirmation) {
    const std::string existing = m_dir.file("Glimra 2025-03-07 14-05-09.png");
    write_file(existing, "old");
    bool asked_first = false;
    bool chooser_stayed = false;
    bool asked_again = false;
    auto result = run([&] {
        keys({"key", "Return"});
        asked_first = wait_on_main([] { return has_keyboard(open_question()); });
        keys({"key", "Escape"});  // "Cancel": back to the chooser
        chooser_stayed = wait_on_main([] { return !confirmation_shown(); }) &&
                         wait_on_main([] { return has_keyboard(open_chooser()); });
        keys({"key", "Return"});
        asked_again = wait_on_main([] { return has_keyboard(open_question()); });
        keys({"key", "Return"});  // "Replace" is the default answer
    });
    EXPECT_TRUE(asked_first);
    EXPECT_TRUE(chooser_stayed);
    EXPECT_TRUE(asked_again);
    ASSERT_TRUE(result.has_value()) << result.error();
    EXPECT_EQ(*result, existing);
    EXPECT_EQ(read_file(existing), "old") << "replacing is the caller's write";
}

// The chooser's file list, found among its widgets.
GtkTreeView* file_list(GtkWidget* widget) {
    if (GTK_IS_TREE_VIEW(widget)) {
        return GTK_TREE_VIEW(widget);
    }
    if (!GTK_IS_CONTAINER(widget)) {
        return nullptr;
    }
    GtkTreeView* found = nullptr;
    GList* children = gtk_container_get_children(GTK_CONTAINER(widget));
    for (GList* l = children; l != nullptr && found == nullptr; l = l->next) {
        found = file_list(GTK_WIDGET(l->data));
    }
    g_list_free(children);
    return found;
}

int listed_rows(GtkTreeView* list) {
    GtkTreeModel* model = gtk_tree_view_get_model(list);
    return model ? gtk_tree_model_iter_n_children(model, nullptr) : 0;
}

// Another program removes a file the dialog shows: GTK drops its row, whose texts the list
// had drawn, and the dialog still answers.
TEST_F(SaveDialog, AListedFileThatVanishesLeavesTheDialogAnswering) {
    const std::string listed = m_dir.file("shot.png");
    write_file(listed, "old");
    std::atomic<bool> drawn{false};
    bool dropped = false;
    auto result = run([&] {
        GtkTreeView* list = on_main_thread([] { return file_list(open_chooser()); });
        ASSERT_NE(list, nullptr);
        // Drawn again from here on, so that a draw with the file in it is seen.
        const gulong drawing = on_main_thread([&] {
            gtk_widget_queue_draw(GTK_WIDGET(list));
            return g_signal_connect_after(
                list, "draw", G_CALLBACK(+[](GtkWidget* w, cairo_t*, gpointer flag) -> gboolean {
                    if (listed_rows(GTK_TREE_VIEW(w)) > 0) {
                        static_cast<std::atomic<bool>*>(flag)->store(true);
                    }
                    return FALSE;
                }),
                &drawn);
        });
        const bool shown = wait_on_main([&] { return drawn.load(); });
        on_main_thread([&] { g_signal_handler_disconnect(list, drawing); });
        std::filesystem::remove(listed);
        dropped = shown && wait_on_main([&] { return listed_rows(list) == 0; });
        keys({"key", "Escape"});
    });
    EXPECT_TRUE(dropped) << "the list never showed the file and then dropped it";
    ASSERT_TRUE(result.has_value()) << result.error();
    EXPECT_EQ(*result, std::nullopt);
}

std::string chooser_name() {
    GtkWidget* chooser = open_chooser();
    if (chooser == nullptr) {
        return "<no chooser>";
    }
    gchar* name = gtk_file_chooser_get_current_name(GTK_FILE_CHOOSER(chooser));
    std::string text = name != nullptr ? name : "";
    g_free(name);
    return text;
}

// As if "shot" were typed and Save clicked: what happens after the chooser answers is ours.
void answer_with_name(const char* name) {
    on_main_thread([name] {
        GtkWidget* chooser = open_chooser();
        gtk_file_chooser_set_current_name(GTK_FILE_CHOOSER(chooser), name);
        gtk_dialog_response(GTK_DIALOG(chooser), GTK_RESPONSE_ACCEPT);
    });
}

TEST_F(SaveDialog, ANameTypedWithoutTheExtensionGetsIt) {
    auto result = run([] { answer_with_name("shot"); });
    ASSERT_TRUE(result.has_value()) << result.error();
    EXPECT_EQ(*result, m_dir.file("shot.png"));
}

TEST_F(SaveDialog, ANameCompletedToAnExistingFileIsAskedAbout) {
    write_file(m_dir.file("shot.png"), "old");
    for (const bool replace : {false, true}) {
        bool asked = false;
        std::string name_after_cancel;
        auto result = run([&] {
            answer_with_name("shot");
            asked = wait_on_main([] { return has_keyboard(open_question()); });
            if (replace) {
                keys({"key", "Return"});  // "Replace" is the default answer
                return;
            }
            keys({"key", "Escape"});  // back to the chooser, with the whole name
            wait_on_main([] { return !confirmation_shown() && has_keyboard(open_chooser()); });
            name_after_cancel = on_main_thread([] { return chooser_name(); });
            keys({"key", "Escape"});
        });
        EXPECT_TRUE(asked) << replace;
        ASSERT_TRUE(result.has_value()) << result.error();
        if (replace) {
            EXPECT_EQ(*result, m_dir.file("shot.png"));
        } else {
            EXPECT_EQ(name_after_cancel, "shot.png");
            EXPECT_EQ(*result, std::nullopt);
        }
        EXPECT_EQ(read_file(m_dir.file("shot.png")), "old");
    }
}

}  // namespace
}  // namespace glimra::test
