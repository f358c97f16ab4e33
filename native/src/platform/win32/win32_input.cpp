#include "platform/win32/win32_input.hpp"

#include "platform/win32/win32_text.hpp"

namespace glimra::platform::win32 {

std::expected<std::pair<double, double>, std::string> Win32Input::cursor_position() {
    POINT point{};
    if (!GetCursorPos(&point)) {
        return std::unexpected(system_message(GetLastError()));
    }
    return std::pair{static_cast<double>(point.x), static_cast<double>(point.y)};
}

}  // namespace glimra::platform::win32
