// SPDX-License-Identifier: MIT
#pragma once
// `glimra capture`: a capture the command line asked for, grabbed without the overlay (or with
// it, for --interactive) and sent where the request says.
#include <functional>
#include <optional>

#include "app/app.hpp"
#include "core/capture_request.hpp"

namespace glimra::app {

// Told once, from any thread: the answer, and the PNG for standard output (null when none).
using CaptureDone = std::function<void(core::CaptureAnswer answer, core::SharedBytes png)>;

// Main thread. After the request's delay: grabs and delivers, or opens the overlay and waits
// for the user's copy or save (Escape cancels).
void cli_capture(App& app, core::CaptureRequest request, CaptureDone done);

// Counts `delay` down in the tray icon's tooltip, then runs `then` on the main thread.
void after_countdown(App& app, std::chrono::milliseconds delay, std::function<void()> then);

// The instance socket's request: the JSON parsed, then cli_capture.
void on_instance_request(App& app, const std::string& text, const shell::InstanceReply& reply);

// For the overlay's copy and save commands (any thread): the command-line capture waiting for
// the user, taken, so its image goes where it asks. nullopt: none waits.
struct WaitingCapture {
    core::CaptureRequest request;
    CaptureDone done;
};
std::optional<WaitingCapture> take_waiting_capture(App& app);

// Delivers `image` as the request says, on the calling thread (a worker).
void deliver(App& app, const core::CaptureRequest& request, const core::RgbaImage& image,
             const CaptureDone& done);

}  // namespace glimra::app
