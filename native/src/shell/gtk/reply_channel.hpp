// SPDX-License-Identifier: MIT
#pragma once
// Carries the answer of one page call from whichever thread produced it back to the main
// loop, where the WebKit object that waits for it is answered exactly once.
#include <expected>
#include <memory>
#include <string>

#include "shell/gtk/main_queue.hpp"
#include "shell/shell.hpp"

namespace glimra::shell::gtk {

// The WebKit side of one call; created, answered and destroyed on the main thread.
class PendingCall {
public:
    virtual ~PendingCall() = default;
    virtual void answer(std::expected<Json, std::string> result) = 0;
};

// Given to the error text when a command's reply is dropped without being called.
inline constexpr const char* unanswered_error = "the command ended without an answer";

// A Reply for the invoke handler. Extra calls are ignored; dropping it unanswered rejects.
Reply make_reply(std::shared_ptr<MainQueue> main, std::unique_ptr<PendingCall> call);

}  // namespace glimra::shell::gtk
