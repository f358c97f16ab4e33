// SPDX-License-Identifier: MIT
#pragma once
// The desktop services on X11 with GTK: the CLIPBOARD selection, the XDG folders, xdg-open and
// org.freedesktop.Notifications.
#include <expected>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/platform.hpp"

namespace glimra::platform::x11 {

class X11Desktop final : public Desktop {
public:
    // Construct on the GTK main thread, after GTK is initialised. `own_variables`: environment
    // variables the program set for itself, which the programs it starts for the user (xdg-open
    // and what that opens) do not inherit.
    explicit X11Desktop(std::vector<std::string> own_variables = {});
    ~X11Desktop() override;
    X11Desktop(const X11Desktop&) = delete;
    X11Desktop& operator=(const X11Desktop&) = delete;

    // Runs on the GTK main thread; a caller on another thread waits for it there.
    std::expected<void, std::string> set_clipboard_image(const core::RgbaImage& image,
                                                         core::SharedBytes png) override;
    bool clipboard_needs_focus() override { return m_clipboard_needs_focus; }
    // On a Wayland desktop whose compositor keeps the clipboard for the focused window.
    void set_clipboard_needs_focus(bool needs) { m_clipboard_needs_focus = needs; }
    // Likewise (x11_clipboard_text.cpp).
    std::expected<void, std::string> set_clipboard_text(const std::string& text) override;
    // The XDG Pictures folder when one is configured and exists.
    std::optional<std::string> pictures_folder() override;
    std::optional<std::string> profile_folder() override;
    // $XDG_STATE_HOME, else ~/.local/state.
    std::optional<std::string> local_app_data_folder() override;
    // $XDG_RUNTIME_DIR, else a private folder made once under the system's temporary folder.
    std::string temp_folder() override;
    void open_path(const std::string& path, OpenAs kind) override;
    // $XDG_RUNTIME_DIR/Glimra, else Glimra in the XDG cache folder.
    std::optional<std::string> handoff_folder() override;
    // xdg-open with the path as its one argument.
    std::expected<void, std::string> open_file(const std::string& path) override;
    void notify(const std::string& summary, const std::string& body) override;
    // Passes the id the server gave the tag's last notification as replaces_id. A note sent
    // while the previous one of its tag awaits its id waits for that id, so none is missed.
    void notify_replacing(const Notification& note) override;
    // An entry of ours in the XDG autostart folder ($XDG_CONFIG_HOME/autostart) that starts
    // this very binary.
    bool starts_with_desktop() override;
    std::expected<void, std::string> set_start_with_desktop(bool start) override;
    // $XDG_CONFIG_HOME/glimra/settings.ini.
    std::string settings_path() override;
    std::expected<std::optional<core::SettingsFile>, std::string> read_settings() override;
    std::expected<void, std::string> write_settings(
        const std::vector<core::SettingsEntry>& values) override;
    // Main thread: a GFileMonitor on the file, on the main loop.
    void watch_settings(std::function<void()> changed) override;

    struct NotifyTags;
    struct SettingsWatch;
    struct FolderActions;  // shared with replies that arrive on the main loop

private:
    bool m_clipboard_needs_focus = false;
    std::shared_ptr<NotifyTags> m_tags;
    std::thread::id m_main_thread;
    std::mutex m_temp_mutex;
    std::string m_private_temp;  // made on first need when there is no runtime folder
    std::vector<std::string> m_own_variables;
    std::shared_ptr<SettingsWatch> m_settings_watch;
    std::shared_ptr<FolderActions> m_folder_actions;
};

// Hands the clipboard image to a running clipboard manager, so a copy outlives the program.
// Main thread, just before the program ends; returns at once when we own no image.
// gtk_main() does this by itself when its outermost loop ends; a shell that runs its own
// GMainLoop calls this instead.
void store_clipboard_on_exit();

// The part of set_clipboard_image that runs on the GTK main thread: takes the CLIPBOARD
// selection with "image/png" served from `png` as it is and "image/bmp" built on request.
std::expected<void, std::string> own_clipboard_image(core::RgbaImage image, core::SharedBytes png);

}  // namespace glimra::platform::x11
