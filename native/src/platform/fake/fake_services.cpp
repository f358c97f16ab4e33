
#include "platform/fake/fake_platform.hpp"

namespace glimra::platform::fake {

std::expected<std::pair<double, double>, std::string> FakeInput::cursor_position() {
    if (!pointer) {
        return std::unexpected("no pointer");
    }
    return *pointer;
}

std::expected<void, std::string> FakeDesktop::set_clipboard_image(const core::RgbaImage& image,
                                                                  core::SharedBytes) {
    if (before_clipboard) {
        before_clipboard();
    }
    std::lock_guard lock(m_mutex);
    if (clipboard_error) {
        return std::unexpected(*clipboard_error);
    }
    m_clipboard = image;
    return {};
}

void FakeDesktop::open_path(const std::string& path, OpenAs kind) {
    std::lock_guard lock(m_mutex);
    m_opened.push_back({path, kind});
}

void FakeDesktop::notify(const std::string& summary, const std::string& body) {
    std::lock_guard lock(m_mutex);
    m_notifications.push_back(summary + ": " + body);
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
    return std::chrono::steady_clock::time_point{} + m_elapsed;
}

void VirtualClock::sleep_for(std::chrono::milliseconds duration) {
    std::lock_guard lock(m_mutex);
    m_elapsed += duration;
}

std::chrono::milliseconds VirtualClock::slept() {
    std::lock_guard lock(m_mutex);
    return m_elapsed;
}

}  // namespace glimra::platform::fake
