// SPDX-License-Identifier: MIT
#pragma once
// An in-memory desktop: monitors over one desktop image, a scripted pointer, a recording
// clipboard and folders, and a virtual clock. A real backend for tests of the whole app.
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/fake/fake_scroll_page.hpp"
#include "platform/platform.hpp"

namespace glimra::platform::fake {

struct FakeMonitor {
    core::Rect rect;
    float scale = 1.0f;
};

class FakeScreen final : public Screen {
public:
    // `desktop` covers the virtual desktop whose top-left is `origin_x`, `origin_y`.
    void set_monitors(std::vector<FakeMonitor> monitors);
    void set_desktop(core::RgbaImage desktop, std::int32_t origin_x, std::int32_t origin_y);
    std::optional<CaptureError> fail_list;  // monitors() fails with this
    std::optional<CaptureError> fail_grab;  // grab_desktop() fails with this...
    int grabs_before_failing = 0;           // ...once this many grabs have succeeded
    int grabs = 0;
    // Painted over the desktop in every grab; null for none.
    void show_page(std::shared_ptr<FakeScrollPage> page);

    // What windows() answers, topmost first, desktop pixels.
    std::vector<core::ScreenWindow> shown_windows;

    std::expected<MonitorHandle, CaptureError> monitor_at(std::int32_t x, std::int32_t y) override;
    std::expected<std::vector<MonitorHandle>, CaptureError> monitors() override;
    std::expected<std::int32_t, CaptureError> monitor_x(MonitorHandle m) override;
    std::expected<std::int32_t, CaptureError> monitor_y(MonitorHandle m) override;
    std::expected<std::uint32_t, CaptureError> monitor_width(MonitorHandle m) override;
    std::expected<std::uint32_t, CaptureError> monitor_height(MonitorHandle m) override;
    float monitor_scale(MonitorHandle m) override;
    std::expected<core::RgbaImage, CaptureError> grab_desktop(std::int32_t x, std::int32_t y,
                                                              std::uint32_t width,
                                                              std::uint32_t height) override;
    std::vector<core::ScreenWindow> windows() override { return shown_windows; }

private:
    std::expected<FakeMonitor, CaptureError> find(MonitorHandle m);

    std::mutex m_mutex;
    std::vector<FakeMonitor> m_monitors;
    core::RgbaImage m_desktop;
    std::shared_ptr<FakeScrollPage> m_page;
    std::int32_t m_origin_x = 0;
    std::int32_t m_origin_y = 0;
};

// One call that reached the fake input, as recorded.
struct InputEvent {
    enum class Kind { SetCursor, MovePointer, Wheel, PostedWheel, Key, BringToFront, ReleaseHeld };
    Kind kind;
    std::int32_t x = 0, y = 0;
    std::int32_t amount = 0;  // wheel notches; +1 Down / -1 Up for keys
    WindowHandle window{};
    bool operator==(const InputEvent&) const = default;
};

class FakeInput final : public Input {
public:
    std::optional<std::pair<double, double>> pointer = std::pair{0.0, 0.0};  // nullopt fails
    // What window_at answers anywhere, and the top-level of `child`.
    WindowHandle child{0x2a00011};
    WindowHandle root{0x2a00007};
    // modifiers_held() answers true this many times, then false.
    int modifier_polls_held = 0;
    // Called with every injected event, outside the lock (a scripted page listens here).
    std::function<void(const InputEvent&)> on_input;
    // What window_rect() answers for `child`.
    std::optional<core::Rect> child_rect;
    // What cannot_scroll() answers: set, a desktop that lets nothing scroll another window.
    std::optional<std::string> scroll_refusal;

    std::expected<std::pair<double, double>, std::string> cursor_position() override;
    void set_cursor(std::int32_t x, std::int32_t y) override;
    void move_pointer(std::int32_t x, std::int32_t y) override;
    void wheel(std::int32_t notches) override;
    void post_wheel(WindowHandle window, std::int32_t x, std::int32_t y,
                    std::int32_t notches) override;
    void click_key(ArrowKey key) override;
    bool modifiers_held() override;
    WindowHandle window_at(std::int32_t x, std::int32_t y) override;
    WindowHandle top_level(WindowHandle window) override;
    std::optional<core::Rect> window_rect(WindowHandle window) override;
    void bring_to_front(WindowHandle window) override;
    void release_held() override;
    std::optional<std::string> cannot_scroll() override { return scroll_refusal; }

    std::vector<InputEvent> events();

private:
    void record(InputEvent event);

    std::mutex m_mutex;
    std::vector<InputEvent> m_events;
};

class FakeDesktop final : public Desktop {
public:
    struct Opened {
        std::string path;
        OpenAs kind;
    };
    std::optional<std::string> pictures, profile, app_data;
    std::string temp = "/tmp";
    std::optional<std::string> clipboard_error;  // set_clipboard_image fails with this
    std::function<void()> before_clipboard;      // runs first; may throw as a library might
    bool needs_focus = false;                    // what clipboard_needs_focus() answers

    std::expected<void, std::string> set_clipboard_image(const core::RgbaImage& image,
                                                         core::SharedBytes png) override;
    bool clipboard_needs_focus() override { return needs_focus; }
    std::optional<std::string> pictures_folder() override { return pictures; }
    std::optional<std::string> profile_folder() override { return profile; }
    std::optional<std::string> local_app_data_folder() override { return app_data; }
    std::string temp_folder() override { return temp; }
    void open_path(const std::string& path, OpenAs kind) override;
    std::optional<std::string> handoff_folder() override { return handoff; }
    // Recorded in files_opened(); fails with open_file_error when that is set.
    std::expected<void, std::string> open_file(const std::string& path) override;
    std::optional<std::string> handoff;
    std::optional<std::string> open_file_error;
    // Recorded in text_clipboard(); fails with clipboard_error too.
    std::expected<void, std::string> set_clipboard_text(const std::string& text) override;
    void notify(const std::string& summary, const std::string& body) override;
    // Recorded in notifications() too, as "summary: body".
    void notify_replacing(const Notification& note) override;
    bool starts_with_desktop() override;
    std::expected<void, std::string> set_start_with_desktop(bool start) override;
    std::optional<std::string> autostart_error;  // set_start_with_desktop fails with this
    // The settings file: nullopt is none. Writes go to written_settings(); a test calls
    // settings_changed() as the file's watcher would.
    std::optional<core::SettingsFile> settings_file;
    std::string settings_path() override { return "/fake/glimra/settings.ini"; }
    std::expected<std::optional<core::SettingsFile>, std::string> read_settings() override;
    std::expected<void, std::string> write_settings(
        const std::vector<core::SettingsEntry>& values) override;
    void watch_settings(std::function<void()> changed) override;
    std::vector<std::vector<core::SettingsEntry>> written_settings();
    void settings_changed();

    // Recorded, under the lock (tasks run on other threads).
    std::optional<core::RgbaImage> clipboard();
    std::optional<std::string> text_clipboard();
    std::vector<Opened> opened();
    std::vector<std::string> files_opened();
    std::vector<std::string> notifications();
    std::vector<Notification> replacing_notes();

private:
    std::mutex m_mutex;
    std::optional<core::RgbaImage> m_clipboard;
    std::optional<std::string> m_text_clipboard;
    std::vector<Opened> m_opened;
    std::vector<std::string> m_files_opened;
    std::vector<std::string> m_notifications;
    std::vector<Notification> m_replacing;
    bool m_autostart = false;
    std::vector<std::vector<core::SettingsEntry>> m_written_settings;
    std::function<void()> m_settings_watch;
};

// Answers what it is told, and remembers the images it was given.
class FakeTextReader final : public TextReader {
public:
    std::expected<std::string, std::string> answer = std::string();
    std::expected<std::string, std::string> read_text(const core::RgbaImage& image) override {
        std::lock_guard lock(m_mutex);
        m_read.push_back(image);
        return answer;
    }
    std::vector<core::RgbaImage> read() {
        std::lock_guard lock(m_mutex);
        return m_read;
    }

private:
    std::mutex m_mutex;
    std::vector<core::RgbaImage> m_read;
};

// Time moves only when someone sleeps.
class VirtualClock final : public Clock {
public:
    std::chrono::steady_clock::time_point now() override;
    void sleep_for(std::chrono::milliseconds duration) override;
    std::chrono::milliseconds slept();
    // Called after every sleep with the time slept in all, on the sleeping thread: what a
    // user does while the program waits.
    std::function<void(std::chrono::milliseconds)> on_sleep;

private:
    std::mutex m_mutex;
    std::chrono::milliseconds m_elapsed{0};
};

struct FakePlatform {
    FakeScreen screen;
    FakeInput input;
    FakeDesktop desktop;
    VirtualClock clock;
    FakeTextReader text;
    Platform services() { return {screen, input, desktop, clock, &text}; }

    // Puts a scrolling page on the desktop, fed by the input; the page's window is what
    // window_at answers. Returns it for the test to inspect.
    std::shared_ptr<FakeScrollPage> show_scroll_page(ScrollPageConfig config);
};

}  // namespace glimra::platform::fake
