// SPDX-License-Identifier: MIT
#include "targets.hpp"

#include <X11/keysym.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <csignal>
#include <thread>

extern char** environ;

namespace glimra::bench {

using namespace std::chrono_literals;

std::optional<Target> target_named(const std::string& name) {
    if (name == "glimra") return Target{TargetKind::GlimraHotkey, name};
    if (name == "flameshot-tray") return Target{TargetKind::FlameshotTray, name};
    if (name == "flameshot-gui") return Target{TargetKind::FlameshotGui, name};
    return std::nullopt;
}

Trigger::~Trigger() {
    for (pid_t pid : m_children) {
        kill(pid, SIGTERM);
        waitpid(pid, nullptr, 0);
    }
}

// A program's icon is a small window of its class embedded in trayer's panel.
std::optional<Point> Trigger::tray_icon_centre(const std::string& res_class) {
    const auto windows = list_windows(m_display);
    bool in_trayer = false;
    for (const auto& w : windows) {
        if (w.res_class == "trayer" && w.name == "panel") {
            in_trayer = true;
        }
        if (in_trayer && w.res_class == res_class && w.mapped && w.width <= 64 && w.height <= 64) {
            return Point{w.root_origin.x + w.width / 2, w.root_origin.y + w.height / 2};
        }
    }
    return std::nullopt;
}

namespace {

const char* icon_class(const Target& target) {
    return target.kind == TargetKind::GlimraHotkey ? "Glimra" : "flameshot";
}

}  // namespace

std::optional<Clock::time_point> Trigger::icon_mapped(const Target& target,
                                                      Clock::time_point deadline) {
    while (Clock::now() < deadline) {
        if (tray_icon_centre(icon_class(target))) return Clock::now();
        std::this_thread::sleep_for(1ms);
    }
    return std::nullopt;
}

std::optional<std::string> Trigger::wait_ready(const Target& target) {
    for (int attempt = 0; attempt < 300; ++attempt) {
        switch (target.kind) {
            // Glimra's overlay window is made only when first shown; its tray icon comes with
            // the hotkey registration.
            case TargetKind::GlimraHotkey:
                if (tray_icon_centre("Glimra")) return std::nullopt;
                break;
            case TargetKind::FlameshotTray:
            case TargetKind::FlameshotGui:
                if (tray_icon_centre("flameshot")) return std::nullopt;
                break;
        }
        std::this_thread::sleep_for(100ms);
    }
    return target.kind == TargetKind::GlimraHotkey ? "no Glimra icon in trayer after 30 s"
                                                   : "no flameshot icon in trayer after 30 s";
}

std::optional<Clock::time_point> Trigger::fire(const Target& target) {
    switch (target.kind) {
        case TargetKind::GlimraHotkey: {
            const auto at = Clock::now();
            key_tap(m_display, XK_Print);
            return at;
        }
        case TargetKind::FlameshotTray: {
            const auto icon = tray_icon_centre("flameshot");
            if (!icon) return std::nullopt;
            move_pointer(m_display, *icon);
            std::this_thread::sleep_for(50ms);  // let the icon take the pointer's arrival first
            const auto at = Clock::now();
            button_event(m_display, 1, true);
            button_event(m_display, 1, false);
            return at;
        }
        case TargetKind::FlameshotGui: {
            char arg0[] = "flameshot";
            char arg1[] = "gui";
            char* argv[] = {arg0, arg1, nullptr};
            pid_t pid = 0;
            posix_spawn_file_actions_t quiet;
            posix_spawn_file_actions_init(&quiet);
            posix_spawn_file_actions_addopen(&quiet, 1, "/dev/null", O_WRONLY, 0);
            posix_spawn_file_actions_addopen(&quiet, 2, "/dev/null", O_WRONLY, 0);
            const auto at = Clock::now();
            const int failed = posix_spawnp(&pid, "flameshot", &quiet, nullptr, argv, environ);
            posix_spawn_file_actions_destroy(&quiet);
            if (failed != 0) return std::nullopt;
            m_children.push_back(pid);
            return at;
        }
    }
    return std::nullopt;
}

void Trigger::settle() {
    move_pointer(m_display, m_rest);
    std::erase_if(m_children, [](pid_t pid) { return waitpid(pid, nullptr, WNOHANG) == pid; });
}

}  // namespace glimra::bench
