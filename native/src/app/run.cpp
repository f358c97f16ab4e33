// SPDX-License-Identifier: MIT
#include "app/run.hpp"

#include <cstdio>

#include "app/capture_flow.hpp"
#include "app/cli_capture.hpp"
#include "app/commands.hpp"
#include "app/config.hpp"
#include "app/desktop_entry_points.hpp"
#include "app/settings.hpp"
#include "app/settings_page.hpp"
#include "core/bridge_message.hpp"
#include "core/image_protocol.hpp"

namespace glimra::app {

std::expected<std::unique_ptr<App>, std::string> start(shell::Shell& shell,
                                                       platform::Platform platform,
                                                       StartMode mode) {
    auto app = std::make_unique<App>(shell, platform);
    App& a = *app;
    if (mode == StartMode::Resident) {
        shell.set_instance_request_handler([&a](std::string request, shell::InstanceReply reply) {
            on_instance_request(a, request, reply);
        });
        auto single = shell.claim_single_instance([&a] { capture_flow(a); });
        if (!single) {
            return std::unexpected(single.error());
        }
        if (!*single) {
            return nullptr;
        }
        // Only the one running copy may clear what a crashed run left.
        HandoffFiles::remove_stale(platform.desktop);
    }
    // From here on the shell holds handlers that refer to the app.
    auto fail = [&shell](std::string error) {
        shell.shut_down();
        return std::unexpected(std::move(error));
    };
    shell.set_shortcut_handler(
        [&a](const shell::Shortcut& s, shell::ShortcutState st) { on_shortcut(a, s, st); });
    // Without the scheme the overlay cannot show the frozen image: no use starting.
    if (auto scheme = shell.set_scheme_handler(
            "glim", [&a](std::string_view path) { return serve_image(a, path); });
        !scheme) {
        return fail(scheme.error());
    }
    shell.set_invoke_handler([&a](shell::Invocation call) { dispatch(a, std::move(call)); });
    // Raw bodies are the overlay's exports: until a capture there is nothing to export.
    shell.set_body_limit(core::export_body_limit(0, 0));
    if (mode == StartMode::Resident) {
        shell.set_setup_hook([&a] { set_up_desktop(a); });
    } else {
        shell.set_setup_hook([&a] { load_settings(a); });
    }
    auto config = app_config();
    for (auto& window : config.windows) {
        if (window.label == overlay_label) window.on_page_lost = [&a] { overlay_page_lost(a); };
    }
    if (auto built = shell.build(config); !built) {
        return fail(built.error());
    }
    return app;
}

namespace {

// Queued and running tasks and the shell's handlers refer to the app: on every way out of the
// loop, an exception included, the shell shuts them down before the app goes.
class ShutDownFirst {
public:
    explicit ShutDownFirst(shell::Shell& shell) : m_shell(shell) {}
    ~ShutDownFirst() { m_shell.shut_down(); }
    ShutDownFirst(const ShutDownFirst&) = delete;
    ShutDownFirst& operator=(const ShutDownFirst&) = delete;

private:
    shell::Shell& m_shell;
};

}  // namespace

int run(shell::Shell& shell, platform::Platform platform, bool capture, bool settings) {
    auto app = start(shell, platform);
    if (!app) {
        std::fprintf(stderr, "error while building Glimra: %s\n", app.error().c_str());
        return 1;
    }
    if (!*app) {
        return 0;  // the running copy captures instead
    }
    const ShutDownFirst shut_down_first(shell);
    if (settings) {
        shell.post_main([&a = **app] { open_settings(a); });
    }
    if (capture) {
        // The overlay page gets the capture once it has loaded.
        shell.post_main([&a = **app] { capture_flow(a); });
    }
    // Once the overlay's page has loaded, which comes after the shortcuts and the tray are up:
    // warming earlier held their set-up back (the tray icon came 60 ms later at 1080p, 250 at
    // 4K). A capture made before it makes it needless.
    shell.when_windows_made(
        [&a = **app] { (void)a.shell.when_loaded(overlay_label, [&a] { warm_overlay(a); }); });
    return shell.run();
}

int run_request(shell::Shell& shell, platform::Platform platform, const std::string& request,
                const shell::InstanceReply& answer) {
    auto app = start(shell, platform, StartMode::OneShot);
    if (!app || !*app) {
        const std::string why = app ? "no program" : app.error();
        std::fprintf(stderr, "error while building Glimra: %s\n", why.c_str());
        return 1;
    }
    const ShutDownFirst shut_down_first(shell);
    shell.post_main([&a = **app, &shell, request, answer] {
        on_instance_request(a, request, [&shell, answer](std::string line, core::SharedBytes tail) {
            answer(std::move(line), std::move(tail));
            shell.quit(0);
        });
    });
    return shell.run();
}

}  // namespace glimra::app
