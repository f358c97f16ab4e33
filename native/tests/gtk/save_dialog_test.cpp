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

// The chooser GTK opened for the native dialog, found among our own windows.
GtkWidget* open_chooser() {
    GtkWidget* found = nullptr;
    GList* toplevels = gtk_window_list_toplevels();
    for (GList* l = toplevels; l != nullptr; l = l->next) {
        if (GTK_IS_FILE_CHOOSER_DIALOG(l->data) && gtk_widget_get_visible(GTK_WIDGET(l->data)) &&
            g_strcmp0(gtk_window_get_title(GTK_WINDOW(l->data)), dialog_title) == 0) {
            found = GTK_WIDGET(l->data);
        }
    }
    g_list_free(toplevels);
    return found;
}

bool confirmation_shown() {
    bool shown = false;
    GList* toplevels = gtk_window_list_toplevels();
    for (GList* l = toplevels; l != nullptr; l = l->next) {
        shown =
            shown || (GTK_IS_MESSAGE_DIALOG(l->data) && gtk_widget_get_mapped(GTK_WIDGET(l->data)));
    }
    g_list_free(toplevels);
    return shown;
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

    // Runs the dialog on this (the main) thread while `driver` answers it from another.
    std::expected<std::optional<std::string>, std::string> run(std::function<void()> driver) {
        std::atomic<bool> answered{false};
        std::thread answering([driver, &answered] {
            // The window exists: give GTK a moment to map it and focus the name field.
            run_blocking({"timeout", "20", "xdotool", "search", "--sync", "--name", dialog_title});
            std::this_thread::sleep_for(300ms);
            driver();
            answered = true;
        });
        // Should the driver fail, the dialog is not left open for ever.
        const guint watchdog = g_timeout_add_seconds(
            30,
            [](gpointer) -> gboolean {
                if (GtkWidget* chooser = open_chooser()) {
                    gtk_dialog_response(GTK_DIALOG(chooser), GTK_RESPONSE_CANCEL);
                }
                return G_SOURCE_CONTINUE;
            },
            nullptr);
        auto result = shell::gtk::run_save_dialog(m_options);
        g_source_remove(watchdog);
        // The driver may still look at our windows, which takes the main loop.
        spin_until([&] { return answered.load(); }, 30s);
        answering.join();
        return result;
    }

    TempDir m_dir;
    shell::SaveDialogOptions m_options;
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

TEST_F(SaveDialog, ATypedPathIsTheAnswer) {
    std::filesystem::create_directories(m_dir.file("elsewhere"));
    const std::string typed = m_dir.file("elsewhere/shot.png");
    auto result = run([&] {
        keys({"key", "ctrl+a", "type", "--delay", "5", typed});
        // The name field loads the typed folder for completion; Enter before that is lost, as it
        // would be for a user typing that fast.
        std::this_thread::sleep_for(500ms);
        for (int attempt = 0; attempt < 3; ++attempt) {
            keys({"key", "Return"});
            if (wait_on_main([] { return open_chooser() == nullptr; }, 2s)) {
                break;
            }
        }
    });
    ASSERT_TRUE(result.has_value()) << result.error();
    EXPECT_EQ(*result, typed);
    EXPECT_FALSE(std::filesystem::exists(typed)) << "the dialog itself writes nothing";
}

TEST_F(SaveDialog, EscapeCancels) {
    auto result = run([] { keys({"key", "Escape"}); });
    ASSERT_TRUE(result.has_value()) << result.error();
    EXPECT_EQ(*result, std::nullopt);
}

TEST_F(SaveDialog, AnExistingFileIsReplacedOnlyAfterConfirmation) {
    const std::string existing = m_dir.file("Glimra 2025-03-07 14-05-09.png");
    write_file(existing, "old");
    bool asked_first = false;
    bool chooser_stayed = false;
    bool asked_again = false;
    auto result = run([&] {
        keys({"key", "Return"});
        asked_first = wait_on_main(confirmation_shown);
        keys({"key", "Escape"});  // "Cancel": back to the chooser
        chooser_stayed = wait_on_main([] { return !confirmation_shown(); }) &&
                         on_main_thread([] { return open_chooser() != nullptr; });
        std::this_thread::sleep_for(200ms);
        keys({"key", "Return"});
        asked_again = wait_on_main(confirmation_shown);
        std::this_thread::sleep_for(200ms);
        keys({"key", "Return"});  // "Replace" is the default answer
    });
    EXPECT_TRUE(asked_first);
    EXPECT_TRUE(chooser_stayed);
    EXPECT_TRUE(asked_again);
    ASSERT_TRUE(result.has_value()) << result.error();
    EXPECT_EQ(*result, existing);
    EXPECT_EQ(read_file(existing), "old") << "replacing is the caller's write";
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
            asked = wait_on_main(confirmation_shown);
            std::this_thread::sleep_for(200ms);
            if (replace) {
                keys({"key", "Return"});  // "Replace" is the default answer
                return;
            }
            keys({"key", "Escape"});  // back to the chooser, with the whole name
            wait_on_main([] { return !confirmation_shown() && open_chooser() != nullptr; });
            name_after_cancel = on_main_thread([] { return chooser_name(); });
            std::this_thread::sleep_for(200ms);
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
