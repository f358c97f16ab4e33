// Glimra on a Linux X11 desktop: the GTK/WebKitGTK shell and the X11 platform.
#include <cstdio>

#include "app/run.hpp"
#include "platform/x11/x11_desktop.hpp"
#include "platform/x11/x11_platform.hpp"
#include "shell/gtk/gtk_shell.hpp"

int main(int argc, char** argv) {
    // The shell first: it initialises GTK, which the X11 clipboard relies on.
    auto shell = glimra::shell::gtk::make_gtk_shell(argc, argv);
    if (!shell) {
        std::fprintf(stderr, "error while building Glimra: %s\n", shell.error().c_str());
        return 1;
    }
    auto platform = glimra::platform::x11::X11Platform::open();
    if (!platform) {
        std::fprintf(stderr, "error while building Glimra: %s\n", platform.error().c_str());
        return 1;
    }
    const int code = glimra::app::run(**shell, (*platform)->services());
    // Hand the last copied image to a clipboard manager, so it outlives the program.
    glimra::platform::x11::store_clipboard_on_exit();
    return code;
}
