#include "shell/gtk/frame_sender.hpp"

#include <memory>
#include <string>

#include <gio/gunixfdlist.h>

#include "shell/gtk/frame_message.hpp"

namespace glimra::shell::gtk {

namespace {

void on_reply(GObject* source, GAsyncResult* result, gpointer data) {
    std::unique_ptr<std::function<void()>> on_taken(static_cast<std::function<void()>*>(data));
    g_autoptr(GError) error = nullptr;
    g_autoptr(WebKitUserMessage) reply =
        webkit_web_view_send_message_to_page_finish(WEBKIT_WEB_VIEW(source), result, &error);
    if (!reply) return;  // cancelled, or the page went
    GVariant* taken = webkit_user_message_get_parameters(reply);
    if (taken && g_variant_is_of_type(taken, G_VARIANT_TYPE_BOOLEAN) &&
        g_variant_get_boolean(taken) && *on_taken) {
        (*on_taken)();
    }
}

}  // namespace

void send_frame(WebKitWebView* view, std::string_view event, std::string_view payload_json, int fd,
                std::uint32_t width, std::uint32_t height, GCancellable* cancellable,
                std::function<void()> on_taken) {
    g_autoptr(GUnixFDList) fds = g_unix_fd_list_new_from_array(&fd, 1);  // takes the descriptor
    const std::string event_text(event), payload_text(payload_json);
    GVariant* params = g_variant_new(frame_message::parameters_type, event_text.c_str(),
                                     payload_text.c_str(), width, height);
    WebKitUserMessage* message =
        webkit_user_message_new_with_fd_list(frame_message::name, params, fds);
    webkit_web_view_send_message_to_page(view, message, cancellable, &on_reply,
                                         new std::function<void()>(std::move(on_taken)));
}

}  // namespace glimra::shell::gtk
