// SPDX-License-Identifier: MIT
#pragma once
// What every part of the program reaches through: the shell, the platform and the one state.
#include <atomic>
#include <expected>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "app/handoff_files.hpp"
#include "core/app_state.hpp"
#include "core/settings.hpp"
#include "platform/platform.hpp"
#include "shell/shell.hpp"

namespace glimra::app {

struct WaitingCapture;

struct App {
    App(shell::Shell& s, platform::Platform p) : shell(s), platform(p) {}

    shell::Shell& shell;
    platform::Platform platform;
    core::AppState state;
    // Save dialogs running now; a capture then would freeze a dialog into the image.
    std::atomic<int> dialogs_open{0};
    // Images handed to other programs; removed when the app goes.
    HandoffFiles handoff;
    // The overlay is hidden while a copy or save works on its image and may come back: a
    // capture then would throw the user's work away before the dialog even opens.
    std::atomic<bool> overlay_aside{false};
    // The overlay was set aside by a command that is done with it unless it fails (a copy, a
    // pin, an image for another program): it has its image, so a Print meanwhile captures.
    std::atomic<bool> aside_until_done{false};
    // Main thread: the frozen images' buffers, handed out again once nobody holds them.
    core::BufferPool frame_buffers;
    // Main thread: the overlay page has asked for the frozen image since the last capture, or
    // has been handed it, so an `overlay_ready` is about this capture's image, not one from
    // before it.
    bool frozen_requested = false;
    // Main thread: captures made, so a page's late word about an earlier one is told apart.
    std::uint64_t captures = 0;
    // Main thread: the overlay could not show the frozen image natively (no backdrop there),
    // so it shows once the page has drawn it, on `overlay_ready`.
    bool show_on_ready = false;
    // The user's settings as last read; the defaults without a settings file.
    core::Guarded<core::Settings> settings;
    // Main thread: the settings file's problems said already, so a reload repeats none.
    std::vector<std::string> settings_reported;
    // Main thread: the capture shortcuts registered now.
    std::vector<shell::Shortcut> capture_shortcuts;
    // A `glimra capture --interactive` waiting for the user's copy or save, under its lock.
    std::mutex cli_mutex;
    std::shared_ptr<WaitingCapture> cli_waiting;
    // The tray's tooltip as the program set it, for the countdown to put back.
    std::string tooltip = "Glimra: click or Print Screen to capture";
    // Main thread: a retry of the capture shortcuts refused is due (one at a time).
    bool shortcut_retry_due = false;
};

// From a background task: runs `task` on the main thread and waits for it to finish.
inline std::expected<void, std::string> run_on_main_and_wait(App& app,
                                                             const std::function<void()>& task) {
    return shell::run_on_main_and_wait(app.shell, task);
}

}  // namespace glimra::app
