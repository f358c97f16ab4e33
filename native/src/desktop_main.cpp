// SPDX-License-Identifier: MIT
// The desktop program proper, loaded by the launcher (main.cpp) once no copy is running: the
// GTK/WebKitGTK shell and the X11 or the Wayland platform.
#include <cstdio>
#include <functional>
#include <memory>
#include <string>

#include "app/run.hpp"
#include "core/command_line.hpp"
#include "desktop_program.hpp"
#include "ocr/tesseract_reader.hpp"
#include "platform/wayland/wayland_platform.hpp"
#include "platform/x11/x11_desktop.hpp"
#include "platform/x11/x11_platform.hpp"
#include "shell/gtk/engine_environment.hpp"
#include "shell/gtk/gtk_shell.hpp"

namespace {

// The platform's services for the chosen desktop, owned here.
struct Desktop {
    std::unique_ptr<glimra::platform::x11::X11Platform> x11;
    std::unique_ptr<glimra::platform::wayland::WaylandPlatform> wayland;
    std::unique_ptr<glimra::ocr::TesseractReader> text =
        std::make_unique<glimra::ocr::TesseractReader>(
            glimra::ocr::TesseractReader::desktop_locales());

    glimra::platform::Platform services() {
        auto services = x11 ? x11->services() : wayland->services();
        services.text = text.get();
        return services;
    }
};

std::expected<Desktop, std::string> open_desktop(glimra::core::DesktopKind kind,
                                                 std::vector<std::string> own_variables) {
    Desktop desktop;
    if (kind == glimra::core::DesktopKind::Wayland) {
        auto wayland = glimra::platform::wayland::WaylandPlatform::open(std::move(own_variables));
        if (!wayland) return std::unexpected(wayland.error());
        desktop.wayland = std::move(*wayland);
    } else {
        auto x11 = glimra::platform::x11::X11Platform::open(std::move(own_variables));
        if (!x11) return std::unexpected(x11.error());
        desktop.x11 = std::move(*x11);
    }
    return desktop;
}

}  // namespace

namespace {

// The shell and the platform for `kind`, `body` run with them, then the clipboard handed on.
int with_desktop(
    int argc, char** argv, int desktop,
    const std::function<int(glimra::shell::Shell&, glimra::platform::Platform)>& body) {
    const auto kind = static_cast<glimra::core::DesktopKind>(desktop);
    // Before GTK reads its own and before the web engine's processes inherit them.
    auto own_variables =
        glimra::shell::gtk::set_engine_environment(kind == glimra::core::DesktopKind::Wayland);
    // The shell first: it initialises GTK, which the clipboard relies on.
    auto shell = glimra::shell::gtk::make_gtk_shell(argc, argv, kind);
    if (!shell) {
        std::fprintf(stderr, "error while building Glimra: %s\n", shell.error().c_str());
        return 1;
    }
    auto platform = open_desktop(kind, std::move(own_variables));
    if (!platform) {
        std::fprintf(stderr, "error while building Glimra: %s\n", platform.error().c_str());
        return 1;
    }
    if (platform->wayland) {
        const char* keys = (*shell)->compositor_owns_shortcuts()
                               ? "the compositor's own bindings of 'glimra --capture'"
                               : "the GlobalShortcuts portal";
        std::fprintf(stderr, "glimra: Wayland: %s; keys through %s\n",
                     platform->wayland->ways().c_str(), keys);
    }
    const int code = body(**shell, platform->services());
    // Hand the last copied image to a clipboard manager, so it outlives the program.
    glimra::platform::x11::store_clipboard_on_exit();
    // The shell goes before the platform it was serving.
    shell->reset();
    return code;
}

}  // namespace

extern "C" int glimra_run_desktop(int argc, char** argv, int desktop, int capture) {
    return with_desktop(argc, argv, desktop, [capture](auto& shell, auto platform) {
        return glimra::app::run(shell, platform, (capture & 1) != 0, (capture & 2) != 0);
    });
}

extern "C" int glimra_run_capture(int argc, char** argv, int desktop, const char* request,
                                  glimra_answer_fn answer, void* context) {
    const std::string text = request;
    return with_desktop(argc, argv, desktop, [&](auto& shell, auto platform) {
        return glimra::app::run_request(
            shell, platform, text,
            [answer, context](std::string line, glimra::core::SharedBytes tail) {
                answer(line.c_str(), tail ? tail->data() : nullptr,
                       tail ? static_cast<unsigned long>(tail->size()) : 0, context);
            });
    });
}
