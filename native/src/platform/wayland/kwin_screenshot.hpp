// SPDX-License-Identifier: MIT
#pragma once
// KWin's org.kde.KWin.ScreenShot2 on the session bus: an output or an area of the layout as raw
// pixels written to a pipe we hand over. KWin serves it, with no dialog, only to a program
// whose desktop file names the running binary in an absolute Exec= and lists the interface in
// X-KDE-DBUS-Restricted-Interfaces.
#include <expected>
#include <memory>
#include <string>

#include "platform/wayland/screen_copy.hpp"

namespace glimra::platform::wayland {

// The reason a desktop has no ScreenShot2 for this program; its screen copy when it has.
struct KWinScreenShot {
    std::unique_ptr<ScreenCopy> copy;  // null when refused or absent
    std::string refused;               // what KWin said, when it answered but refused
};

// Asks KWin once (a 1x1 area) whether it serves this program.
KWinScreenShot open_kwin_screenshot();

}  // namespace glimra::platform::wayland
