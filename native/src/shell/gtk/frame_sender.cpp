// SPDX-License-Identifier: MIT
#include "shell/gtk/frame_sender.hpp"

#include <memory>
#include <string>

#include <gio/gunixfdlist.h>

#include "shell/gtk/frame_message.hpp"

namespace glimra::shell::gtk {

namespace {

// Completes both kinds of send. It owns the heap copy of the callback made by the sender and frees
// it on every path.
void on_reply(GObject* source, GAsyncResult* result, gpointer data) {
    using Answer = std::function<void(bool)>;
    std::unique_ptr<Answer> on_answer(static_cast<Answer*>(data));
    g_autoptr(GError) error = nullptr;
    g_autoptr(WebKitUserMessage) reply =
        webkit_web_view_send_message_to_page_finish(WEBKIT_WEB_VIEW(source), result, &error);
    // After a cancel the callback is dropped unrun. Any other error leaves `reply` null and is
    // reported as false below.
    if (g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED) || !*on_answer) return;
    // Only a boolean true counts as taken; the type is checked first because g_variant_get_boolean
    // requires a boolean.
    GVariant* taken = reply ? webkit_user_message_get_parameters(reply) : nullptr;
    (*on_answer)(taken && g_variant_is_of_type(taken, G_VARIANT_TYPE_BOOLEAN) &&
                 g_variant_get_boolean(taken));
}

}  // namespace

void send_frame(WebKitWebView* view, std::string_view event, std::string_view payload_json, int fd,
                std::uint32_t width, std::uint32_t height, GCancellable* cancellable,
                std::function<void(bool taken)> on_answer) {
    // The message holds its own reference to the list, so the descriptor stays open after this one
    // is dropped.
    g_autoptr(GUnixFDList) fds = g_unix_fd_list_new_from_array(&fd, 1);  // takes the descriptor
    // A string_view need not end in a NUL, which the "s" format relies on.
    const std::string event_text(event), payload_text(payload_json);
    GVariant* params = g_variant_new(frame_message::parameters_type, event_text.c_str(),
                                     payload_text.c_str(), width, height);
    WebKitUserMessage* message =
        webkit_user_message_new_with_fd_list(frame_message::name, params, fds);
    // The callback moves to the heap because the answer arrives after this function has returned;
    // on_reply deletes it.
    webkit_web_view_send_message_to_page(view, message, cancellable, &on_reply,
                                         new std::function<void(bool)>(std::move(on_answer)));
}

void send_frame_segment(WebKitWebView* view, std::string_view event, std::string_view payload_json,
                        int segment_id, std::uint32_t width, std::uint32_t height,
                        GCancellable* cancellable, std::function<void(bool taken)> on_answer) {
    const std::string event_text(event), payload_text(payload_json);
    // Only the segment's id travels, last and signed to match the "i" in "(ssuui)"; the message
    // does not keep the rows alive.
    GVariant* params = g_variant_new(frame_message::segment_parameters_type, event_text.c_str(),
                                     payload_text.c_str(), width, height, segment_id);
    WebKitUserMessage* message = webkit_user_message_new(frame_message::segment_name, params);
    webkit_web_view_send_message_to_page(view, message, cancellable, &on_reply,
                                         new std::function<void(bool)>(std::move(on_answer)));
}

}  // namespace glimra::shell::gtk
