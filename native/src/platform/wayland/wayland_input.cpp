#include "platform/wayland/wayland_input.hpp"

#include "platform/wayland/wayland_pointer.hpp"

namespace glimra::platform::wayland {

std::expected<std::pair<double, double>, std::string> WaylandInput::cursor_position() {
    if (std::this_thread::get_id() != m_main_thread) {
        return std::unexpected("the pointer is located on the main thread only");
    }
    if (m_probing) return std::unexpected("the pointer is being located already");
    m_probing = true;
    auto point = locate_pointer();
    m_probing = false;
    return point;
}

std::optional<std::string> WaylandInput::cannot_scroll() {
    return "The scrolling capture does not work on Wayland yet: the compositor lets no "
           "program scroll another program's window";
}

}  // namespace glimra::platform::wayland
