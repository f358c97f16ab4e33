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
// page. `on_taken` runs on the main thread once the page has the frame, before the page's
// handler runs, unless `cancellable` is cancelled first.
void send_frame(WebKitWebView* view, std::string_view event, std::string_view payload_json, int fd,
                std::uint32_t width, std::uint32_t height, GCancellable* cancellable,
                std::function<void()> on_taken);

}  // namespace glimra::shell::gtk
