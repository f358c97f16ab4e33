// SPDX-License-Identifier: MIT
#pragma once
// "Copy text": the text in the selection recognised and put on the clipboard as plain text.
#include <cstdint>
#include <vector>

#include "app/app.hpp"
#include "app/output.hpp"

namespace glimra::app {

// What the notification says after a copy of `lines` lines of text.
platform::Notification text_copied_note(std::size_t lines);

// Background task: the overlay steps aside while the page's PNG is read, then goes.
CommandResult copy_text(App& app, std::vector<std::uint8_t> png);

}  // namespace glimra::app
