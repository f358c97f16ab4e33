#include "platform/x11/x11_input.hpp"

namespace glimra::platform::x11 {

std::expected<std::pair<double, double>, std::string> X11Input::cursor_position() {
    auto lock = m_connection.lock();
    Window root = 0, child = 0;
    int root_x = 0, root_y = 0, window_x = 0, window_y = 0;
    unsigned mask = 0;
    if (!XQueryPointer(m_connection.display(), m_connection.root(), &root, &child, &root_x, &root_y,
                       &window_x, &window_y, &mask)) {
        return std::unexpected("the pointer is on another X screen");
    }
    // Root coordinates are physical pixels already.
    return std::pair{static_cast<double>(root_x), static_cast<double>(root_y)};
}

}  // namespace glimra::platform::x11
