// SPDX-License-Identifier: MIT
#pragma once
// The program's side of handing a page a frozen frame in shared memory (see frame_message.hpp).
#include <expected>
#include <functional>
#include <string>
#include <string_view>

#include <webkit2/webkit2.h>

#include "core/frame.hpp"

namespace glimra::shell::gtk {

// Sends the event with the frame in `fd` (from `frame_memfd`, which this takes) to the view's
// page. `on_answer` runs on the main thread with the page's answer, unless `cancellable` is
// cancelled first: true once the page has the frame, before the page's handler runs; false
// when the page refused it or went, and the event did not reach it.
void send_frame(WebKitWebView* view, std::string_view event, std::string_view payload_json, int fd,
                std::uint32_t width, std::uint32_t height, GCancellable* cancellable,
                std::function<void(bool taken)> on_answer);

// The same with the frame's rows at the start of the System V segment `segment_id`, which must
// stay as it is until the answer.
void send_frame_segment(WebKitWebView* view, std::string_view event, std::string_view payload_json,
                        int segment_id, std::uint32_t width, std::uint32_t height,
                        GCancellable* cancellable, std::function<void(bool taken)> on_answer);

}  // namespace glimra::shell::gtk
