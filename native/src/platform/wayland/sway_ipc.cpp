// SPDX-License-Identifier: MIT
#include "platform/wayland/sway_ipc.hpp"

#include <gio/gio.h>

namespace glimra::platform::wayland {

// Each request is one run of swaymsg with its output collected. The two public calls only choose
// the arguments, and run does the rest. It blocks until swaymsg has exited, and a failed start, a
// failed read or an unsuccessful exit comes back as the error string.
std::expected<std::string, std::string> SwayIpc::command(const std::string& commands) const {
    // The double dash ends swaymsg's options, so nothing in the commands is parsed as one.
    return run({"--", commands});
}

std::expected<std::string, std::string> SwayIpc::query(const std::string& type) const {
    return run({"-r", "-t", type});
}

std::expected<std::string, std::string> SwayIpc::run(const std::vector<std::string>& args) const {
    std::vector<const char*> argv{m_swaymsg.c_str()};
    // These pointers borrow from args and m_swaymsg, which outlive the spawn. No shell is
    // involved, so a semicolon reaches sway as written.
    for (const auto& arg : args) argv.push_back(arg.c_str());
    argv.push_back(nullptr);
    g_autoptr(GError) error = nullptr;
    g_autoptr(GSubprocess) process =
        g_subprocess_newv(argv.data(),
                          static_cast<GSubprocessFlags>(G_SUBPROCESS_FLAGS_STDOUT_PIPE |
                                                        G_SUBPROCESS_FLAGS_STDERR_SILENCE),
                          &error);
    if (!process) return std::unexpected(error->message);
    g_autofree char* out = nullptr;
    if (!g_subprocess_communicate_utf8(process, nullptr, nullptr, &out, nullptr, &error)) {
        return std::unexpected(error->message);
    }
    if (!g_subprocess_get_successful(process)) {
        return std::unexpected("swaymsg failed: " + std::string(out ? out : ""));
    }
    return std::string(out ? out : "");
}

}  // namespace glimra::platform::wayland
