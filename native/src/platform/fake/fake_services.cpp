// SPDX-License-Identifier: MIT

#include "platform/fake/fake_platform.hpp"

#include <algorithm>

namespace glimra::platform::fake {

// Keeps pointer, keyboard, clipboard, notifications, settings and time in memory in place of a
// real desktop. Input calls become events that record() stores and then hands to the on_input
// hook. show_scroll_page() uses that hook to drive a page, which the screen paints into its grabs.
// Desktop calls store what they receive, some of them returning a preset error instead, and the
// getters hand back copies. Sleeping only advances the virtual time, which also moves the page's
// scripted user.
std::expected<std::pair<double, double>, std::string> FakeInput::cursor_position() {
    if (!pointer) {
        return std::unexpected("no pointer");
    }
    return *pointer;
}

void FakeInput::record(InputEvent event) {
    {
        std::lock_guard lock(m_mutex);
        m_events.push_back(event);
    }
    // Called after the lock is released, so the hook can call events() without deadlock and finds
    // this event already in the list.
    if (on_input) on_input(event);
}

std::vector<InputEvent> FakeInput::events() {
    std::lock_guard lock(m_mutex);
    return m_events;
}

void FakeInput::set_cursor(std::int32_t x, std::int32_t y) {
    // Set before recording, because the hook reads the pointer while it handles the event.
    pointer = std::pair{double(x), double(y)};
    record({InputEvent::Kind::SetCursor, x, y});
}

void FakeInput::move_pointer(std::int32_t x, std::int32_t y) {
    pointer = std::pair{double(x), double(y)};
    record({InputEvent::Kind::MovePointer, x, y});
}

void FakeInput::wheel(std::int32_t notches) {
    // With no pointer the event says (0, 0), but the pointer stays unset, so a scrolling page
    // ignores this wheel.
    auto [x, y] = pointer.value_or(std::pair{0.0, 0.0});
    record({InputEvent::Kind::Wheel, std::int32_t(x), std::int32_t(y), notches});
}

// The point is only stored in the event; the pointer doesn't move.
void FakeInput::post_wheel(WindowHandle window, std::int32_t x, std::int32_t y,
                           std::int32_t notches) {
    record({InputEvent::Kind::PostedWheel, x, y, notches, window});
}

void FakeInput::click_key(ArrowKey key) {
    // Same sign as wheel notches: positive is down.
    record({InputEvent::Kind::Key, 0, 0, key == ArrowKey::Down ? 1 : -1});
}

bool FakeInput::modifiers_held() {
    std::lock_guard lock(m_mutex);
    // Each poll uses up one count: a value of 2 answers true twice, then false.
    if (modifier_polls_held <= 0) return false;
    --modifier_polls_held;
    return true;
}

// Every point gives the same window, whatever its position.
WindowHandle FakeInput::window_at(std::int32_t, std::int32_t) {
    return child;
}

std::optional<core::Rect> FakeInput::window_rect(WindowHandle window) {
    // The first test keeps a null handle from matching when child itself is unset.
    return window && window == child ? child_rect : std::nullopt;
}

// Only child has a top-level window here; asking about another window, root included unless it
// equals child, gives none.
WindowHandle FakeInput::top_level(WindowHandle window) {
    return window && window == child ? root : WindowHandle{};
}

void FakeInput::bring_to_front(WindowHandle window) {
    record({InputEvent::Kind::BringToFront, 0, 0, 0, window});
}

void FakeInput::release_held() {
    record({InputEvent::Kind::ReleaseHeld});
}

std::expected<void, std::string> FakeDesktop::set_clipboard_image(const core::RgbaImage& image,
                                                                  core::SharedBytes) {
    if (before_clipboard) {
        // Runs before the lock is taken, so the callback may use this desktop's other functions,
        // and an error it sets already applies to this copy.
        before_clipboard();
    }
    std::lock_guard lock(m_mutex);
    // A failed copy leaves the former image in place, and the error repeats until it is cleared.
    if (clipboard_error) {
        return std::unexpected(*clipboard_error);
    }
    m_clipboard = image;
    return {};
}

// Text and image are stored apart, so copying one doesn't clear the other.
std::expected<void, std::string> FakeDesktop::set_clipboard_text(const std::string& text) {
    std::lock_guard lock(m_mutex);
    if (clipboard_error) {
        return std::unexpected(*clipboard_error);
    }
    m_text_clipboard = text;
    return {};
}

std::optional<std::string> FakeDesktop::text_clipboard() {
    std::lock_guard lock(m_mutex);
    return m_text_clipboard;
}

void FakeDesktop::open_path(const std::string& path, OpenAs kind) {
    std::lock_guard lock(m_mutex);
    m_opened.push_back({path, kind});
}

std::expected<void, std::string> FakeDesktop::open_file(const std::string& path) {
    std::lock_guard lock(m_mutex);
    if (open_file_error) {
        return std::unexpected(*open_file_error);
    }
    m_files_opened.push_back(path);
    return {};
}

std::vector<std::string> FakeDesktop::files_opened() {
    std::lock_guard lock(m_mutex);
    return m_files_opened;
}

void FakeDesktop::notify(const std::string& summary, const std::string& body) {
    std::lock_guard lock(m_mutex);
    m_notifications.push_back(summary + ": " + body);
}

// Goes into both lists: notifications() shows it among the plain ones, replacing_notes() keeps its
// tag and other fields. Earlier notes with the same tag stay, so the whole sequence can be read
// back.
void FakeDesktop::notify_replacing(const Notification& note) {
    std::lock_guard lock(m_mutex);
    m_notifications.push_back(note.summary + ": " + note.body);
    m_replacing.push_back(note);
}

bool FakeDesktop::starts_with_desktop() {
    std::lock_guard lock(m_mutex);
    return m_autostart;
}

std::expected<void, std::string> FakeDesktop::set_start_with_desktop(bool start) {
    std::lock_guard lock(m_mutex);
    if (autostart_error) {
        return std::unexpected(*autostart_error);
    }
    m_autostart = start;
    return {};
}

std::vector<Notification> FakeDesktop::replacing_notes() {
    std::lock_guard lock(m_mutex);
    return m_replacing;
}

std::optional<core::RgbaImage> FakeDesktop::clipboard() {
    std::lock_guard lock(m_mutex);
    return m_clipboard;
}

std::vector<FakeDesktop::Opened> FakeDesktop::opened() {
    std::lock_guard lock(m_mutex);
    return m_opened;
}

std::vector<std::string> FakeDesktop::notifications() {
    std::lock_guard lock(m_mutex);
    return m_notifications;
}

std::chrono::steady_clock::time_point VirtualClock::now() {
    std::lock_guard lock(m_mutex);
    // Time starts at the steady clock's epoch, so compare it only with other times from this
    // clock: after sleeping 250 ms in total it is the epoch plus 250 ms.
    return std::chrono::steady_clock::time_point{} + m_elapsed;
}

void VirtualClock::sleep_for(std::chrono::milliseconds duration) {
    std::chrono::milliseconds elapsed;
    {
        std::lock_guard lock(m_mutex);
        m_elapsed += duration;
        // Copied under the lock so the hook gets the total this sleep produced; the hook then runs
        // unlocked and may read the clock.
        elapsed = m_elapsed;
    }
    if (on_sleep) on_sleep(elapsed);
}

std::chrono::milliseconds VirtualClock::slept() {
    std::lock_guard lock(m_mutex);
    return m_elapsed;
}

}  // namespace glimra::platform::fake

namespace glimra::platform::fake {

// Replaces the earlier on_input hook and shown page. The hook keeps `this` and the page keeps a
// reference to the clock, so the platform must stay at its address and outlive their use.
std::shared_ptr<FakeScrollPage> FakePlatform::show_scroll_page(ScrollPageConfig config) {
    // The window and view must be read here, before config is moved into the page. A config
    // without a window leaves the current child as it is.
    if (config.window) input.child = config.window;
    input.child_rect = config.view;
    auto page = std::make_shared<FakeScrollPage>(std::move(config), clock);
    input.on_input = [this, page](const InputEvent& event) {
        // The pointer is read when the event arrives, so the page sees where it is at that moment.
        page->on_input(event, input.pointer);
    };
    screen.show_page(page);
    return page;
}

std::expected<std::optional<core::SettingsFile>, std::string> FakeDesktop::read_settings() {
    std::lock_guard lock(m_mutex);
    return settings_file;
}

// Records the call's values as given and merges them into settings_file, which the next
// read_settings() returns. The watcher isn't called from here; settings_changed() does that.
std::expected<void, std::string> FakeDesktop::write_settings(
    const std::vector<core::SettingsEntry>& values) {
    std::lock_guard lock(m_mutex);
    m_written_settings.push_back(values);
    // What the file holds now: the values written, other entries as they were.
    core::SettingsFile file = settings_file.value_or(core::SettingsFile{});
    for (const auto& value : values) {
        // A pair given twice in one call ends with its later value, since the search also finds
        // entries added by this loop. Where the file already repeats a pair, only the first is
        // updated.
        auto same = std::find_if(file.entries.begin(), file.entries.end(), [&](const auto& e) {
            return e.group == value.group && e.key == value.key;
        });
        if (same != file.entries.end()) {
            same->value = value.value;
        } else {
            file.entries.push_back(value);
        }
    }
    file.problems.clear();
    settings_file = std::move(file);
    return {};
}

void FakeDesktop::watch_settings(std::function<void()> changed) {
    m_settings_watch = std::move(changed);
}

std::vector<std::vector<core::SettingsEntry>> FakeDesktop::written_settings() {
    std::lock_guard lock(m_mutex);
    return m_written_settings;
}

// Runs the watcher on the calling thread, and does nothing if none was set.
void FakeDesktop::settings_changed() {
    if (m_settings_watch) m_settings_watch();
}

}  // namespace glimra::platform::fake
