#pragma once
// The program's ways in from the desktop: global shortcuts and the tray icon.
#include "app/app.hpp"

namespace glimra::app {

inline const shell::Shortcut print_screen{shell::Shortcut::None, "Print"};
inline const shell::Shortcut alt_shift_a{shell::Shortcut::Alt | shell::Shortcut::Shift, "a"};
inline const shell::Shortcut escape{shell::Shortcut::None, "Escape"};

void on_shortcut(App& app, const shell::Shortcut& shortcut, shell::ShortcutState state);

// Set-up hook: the tray icon first, then the two capture shortcuts.
void set_up_desktop(App& app);

shell::TrayConfig tray_config();
void on_tray_menu(App& app, const std::string& id);

}  // namespace glimra::app
