#pragma once
// The pointer, injected wheel and keys, posted wheel messages and the windows under a point.
#include <windows.h>

#include "platform/platform.hpp"

namespace glimra::platform::win32 {

// Carried in dwExtraInfo of every injected event, so that our own input can be told apart.
inline constexpr ULONG_PTR injected_marker = 100;

class Win32Input final : public Input {
public:
    std::expected<std::pair<double, double>, std::string> cursor_position() override;
};

}  // namespace glimra::platform::win32
