// SPDX-License-Identifier: MIT
// Starting with the desktop session: an entry of ours in the XDG autostart folder.
#include <glib.h>
#include <glib/gstdio.h>

#include <cerrno>
#include <filesystem>
#include <system_error>

#include "core/desktop_entry.hpp"
#include "platform/x11/x11_desktop.hpp"

namespace glimra::platform::x11 {

namespace {

std::filesystem::path autostart_path() {
    // GLib reads $XDG_CONFIG_HOME, falling back to ~/.config.
    return std::filesystem::path(g_get_user_config_dir()) / "autostart" /
           std::string(core::autostart_file_name);
}

}  // namespace

bool X11Desktop::starts_with_desktop() {
    g_autofree gchar* text = nullptr;
    gsize length = 0;
    if (!g_file_get_contents(autostart_path().c_str(), &text, &length, nullptr)) {
        return false;
    }
    return core::autostart_enabled(std::string_view(text, length));
}

std::expected<void, std::string> X11Desktop::set_start_with_desktop(bool start) {
    const auto path = autostart_path();
    if (!start) {
        if (g_unlink(path.c_str()) != 0 && errno != ENOENT) {
            return std::unexpected(std::system_category().message(errno));
        }
        return {};
    }
    std::error_code error;
    const auto program = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) {
        return std::unexpected("cannot find this program: " + error.message());
    }
    auto entry = core::autostart_entry(program.string());
    if (!entry) {
        return std::unexpected(entry.error());
    }
    std::filesystem::create_directories(path.parent_path(), error);
    g_autoptr(GError) failure = nullptr;
    // Written whole through a temporary file, so a session never reads half an entry.
    if (!g_file_set_contents(path.c_str(), entry->c_str(), static_cast<gssize>(entry->size()),
                             &failure)) {
        return std::unexpected(std::string(failure->message));
    }
    return {};
}

}  // namespace glimra::platform::x11
