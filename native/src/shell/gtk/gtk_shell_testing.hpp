// SPDX-License-Identifier: MIT
#pragma once
// Hooks for the shell's own tests: pages of the test's own at app://localhost/<name>, and the
// GTK objects behind a label. The program never uses them.
#include <expected>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include "shell/shell.hpp"

namespace glimra::shell::gtk::testing {

struct Options {
    std::map<std::string, std::string, std::less<>> pages;  // name -> content
    bool console_to_stdout = false;
    std::string web_extensions_dir;  // empty: frames go through the image scheme only
};

std::expected<std::unique_ptr<Shell>, std::string> make_shell(int argc, char** argv,
                                                              Options options);

// Null when `shell` is not a GTK shell or has no such window.
GtkWindow* window_of(Shell& shell, std::string_view label);
WebKitWebView* view_of(Shell& shell, std::string_view label);
// True once the window's page is loaded in a web process that takes frames in shared memory.
bool takes_frames(Shell& shell, std::string_view label);
// False once a page has refused a frame in a shared segment: frames go in memfds from then on.
bool frames_by_segment(Shell& shell);
// Destroys the window as a user's close would, hidden or not.
void destroy_window(Shell& shell, std::string_view label);

}  // namespace glimra::shell::gtk::testing
