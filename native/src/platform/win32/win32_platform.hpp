// SPDX-License-Identifier: MIT
#pragma once
// The Win32 desktop's services, for a Windows program to hand to the app.
#include "platform/system_clock.hpp"
#include "platform/win32/win32_desktop.hpp"
#include "platform/win32/win32_input.hpp"
#include "platform/win32/win32_screen.hpp"

namespace glimra::platform::win32 {

class Win32Platform {
public:
    Platform services() { return Platform{m_screen, m_input, m_desktop, m_clock}; }

private:
    Win32Screen m_screen;
    Win32Input m_input;
    Win32Desktop m_desktop;
    SystemClock m_clock;
};

}  // namespace glimra::platform::win32
