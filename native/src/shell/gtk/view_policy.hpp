// SPDX-License-Identifier: MIT
#pragma once
// What every web view of the program may do: settings shared by all views, and navigation
// locked to the program's own origin.
#include <string>

#include <webkit2/webkit2.h>

#include "shell/gtk/gobject_ptr.hpp"

namespace glimra::shell::gtk {

GObjectPtr<WebKitSettings> make_view_settings(bool console_to_stdout);

// Connects the navigation lock: links, forms and scripts may move only within app://localhost/;
// window.open and every other request for a new window is refused.
void lock_navigation(WebKitWebView* view, const std::string& page);

}  // namespace glimra::shell::gtk
