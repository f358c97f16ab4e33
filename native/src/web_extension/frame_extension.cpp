// Runs inside the web process: takes a frozen frame the program hands over as a sealed memfd
// and gives the overlay page its pixels, so the 33 MB of a 4K screen do not cross as
// thousands of 8 kB scheme pieces. Only the program's own page, in its main frame's own
// world, ever sees a frame.
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <span>
#include <string_view>

#include <webkit2/webkit-web-extension.h>

#include "core/limits.hpp"
#include "core/pixel_format.hpp"
#include "shell/gtk/frame_message.hpp"

namespace {

using namespace glimra;
namespace fm = shell::gtk::frame_message;

bool is_program_page(WebKitWebPage* page) {
    const char* uri = webkit_web_page_get_uri(page);
    return uri && std::string_view(uri).starts_with(fm::page_origin);
}

// A frame is W x H B,G,R,X rows in a memfd that can neither shrink (a mapping over a cut file
// faults) nor be written any more.
bool acceptable(int fd, std::uint32_t width, std::uint32_t height) {
    if (width == 0 || height == 0 || width > core::max_image_width ||
        height > core::max_image_height) {
        return false;
    }
    const int seals = ::fcntl(fd, F_GET_SEALS);
    if (seals < 0 || (seals & fm::required_seals) != fm::required_seals) return false;
    struct stat info {};
    return ::fstat(fd, &info) == 0 &&
           static_cast<std::uint64_t>(info.st_size) == std::uint64_t{width} * height * 4;
}

// One copy, read-only from the mapping into memory of the engine's own, the grab's B,G,R,X
// rows turned into the page's R,G,B,255 on the way: the engine refuses array buffers over
// memory it did not allocate (its gigacage), so the page cannot see the mapping itself.
JSCValue* copy_frame(JSCContext* context, int fd, std::size_t size) {
    // MAP_POPULATE: the file's pages exist; mapping them in one go beats a fault per 64 kB.
    void* data = ::mmap(nullptr, size, PROT_READ, MAP_SHARED | MAP_POPULATE, fd, 0);
    if (data == MAP_FAILED) return nullptr;
    JSCValue* pixels = jsc_value_new_typed_array(context, JSC_TYPED_ARRAY_UINT8_CLAMPED, size);
    gsize length = 0;
    void* into = pixels ? jsc_value_typed_array_get_data(pixels, &length) : nullptr;
    if (into && length == size) {
        core::bgra_to_rgba(std::span(static_cast<const std::uint8_t*>(data), size),
                           std::span(static_cast<std::uint8_t*>(into), size),
                           core::AlphaRule::Opaque);
    } else if (pixels) {
        g_clear_object(&pixels);
    }
    ::munmap(data, size);
    return pixels;
}

constexpr const char* context_key = "glimra-main-world";

// The main frame's own world, as it is after the page's latest navigation.
void on_window_cleared(WebKitScriptWorld*, WebKitWebPage* page, WebKitFrame* frame, gpointer) {
    if (!webkit_frame_is_main_frame(frame)) return;
    g_object_set_data_full(G_OBJECT(page), context_key, webkit_frame_get_js_context(frame),
                           g_object_unref);
}

JSCContext* main_world(WebKitWebPage* page) {
    return static_cast<JSCContext*>(g_object_get_data(G_OBJECT(page), context_key));
}

void dispatch(JSCContext* context, const char* event, const char* payload_json, JSCValue* pixels,
              std::uint32_t width, std::uint32_t height) {
    g_autoptr(JSCValue) payload = jsc_value_new_from_json(context, payload_json);
    g_autoptr(JSCValue) dispatcher = jsc_context_get_value(context, fm::page_dispatch);
    if (!payload || !jsc_value_is_object(payload) || !jsc_value_is_function(dispatcher)) return;
    g_autoptr(JSCValue) shared = jsc_value_new_object(context, nullptr, nullptr);
    g_autoptr(JSCValue) w = jsc_value_new_number(context, width);
    g_autoptr(JSCValue) h = jsc_value_new_number(context, height);
    jsc_value_object_set_property(shared, "width", w);
    jsc_value_object_set_property(shared, "height", h);
    jsc_value_object_set_property(shared, "data", pixels);
    jsc_value_object_set_property(payload, fm::payload_key, shared);
    g_autoptr(JSCValue) result = jsc_value_function_call(dispatcher, G_TYPE_STRING, event,
                                                         JSC_TYPE_VALUE, payload, G_TYPE_NONE);
}

gboolean on_message(WebKitWebPage* page, WebKitUserMessage* message, gpointer) {
    const char* name = webkit_user_message_get_name(message);
    if (!name || std::string_view(name) != fm::name) return FALSE;
    // Answered whatever comes of it, so the program is never left waiting; "taken" only for a
    // frame the page gets, and before the page hears of it, as its answer to the frame follows.
    bool taken = false;
    GVariant* params = webkit_user_message_get_parameters(message);
    GUnixFDList* fds = webkit_user_message_get_fd_list(message);
    JSCContext* context = main_world(page);
    if (is_program_page(page) && context && params && fds && g_unix_fd_list_get_length(fds) == 1 &&
        g_variant_is_of_type(params, G_VARIANT_TYPE(fm::parameters_type))) {
        const char* event = nullptr;
        const char* payload = nullptr;
        guint32 width = 0, height = 0;
        g_variant_get(params, fm::parameters_type, &event, &payload, &width, &height);
        const int fd = g_unix_fd_list_get(fds, 0, nullptr);  // a duplicate of our own
        g_autoptr(JSCValue) pixels = fd >= 0 && acceptable(fd, width, height)
                                         ? copy_frame(context, fd, std::size_t{width} * height * 4)
                                         : nullptr;
        if (fd >= 0) ::close(fd);
        if (pixels) {
            taken = true;
            webkit_user_message_send_reply(
                message, webkit_user_message_new(fm::taken, g_variant_new_boolean(TRUE)));
            dispatch(context, event, payload, pixels, width, height);
        }
        g_free(const_cast<char*>(event));
        g_free(const_cast<char*>(payload));
    }
    if (!taken) {
        webkit_user_message_send_reply(
            message, webkit_user_message_new(fm::taken, g_variant_new_boolean(FALSE)));
    }
    return TRUE;
}

void on_page_created(WebKitWebExtension*, WebKitWebPage* page, gpointer) {
    g_signal_connect(page, "user-message-received", G_CALLBACK(on_message), nullptr);
    // The program sends frames only to a view whose page said it can take them.
    webkit_web_page_send_message_to_view(page, webkit_user_message_new(fm::hello, nullptr), nullptr,
                                         nullptr, nullptr);
}

}  // namespace

extern "C" G_MODULE_EXPORT void webkit_web_extension_initialize(WebKitWebExtension* extension) {
    g_signal_connect(extension, "page-created", G_CALLBACK(on_page_created), nullptr);
    g_signal_connect(webkit_script_world_get_default(), "window-object-cleared",
                     G_CALLBACK(on_window_cleared), nullptr);
}
