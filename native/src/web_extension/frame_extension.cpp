// SPDX-License-Identifier: MIT
// Runs inside the web process: takes a frozen frame the program hands over as a sealed memfd
// and gives the overlay page its pixels, so the 33 MB of a 4K screen do not cross as
// thousands of 8 kB scheme pieces. Only the program's own page, in its main frame's own
// world, ever sees a frame.
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/shm.h>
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

// A frame's rows in the page's own memory.
struct Pixels {
    JSCValue* array = nullptr;  // the page's Uint8ClampedArray; this reference keeps it alive
    std::uint8_t* data = nullptr;
    std::size_t size = 0;
};

void free_pixels(gpointer owned) {
    auto* pixels = static_cast<Pixels*>(owned);
    g_clear_object(&pixels->array);
    delete pixels;
}

bool acceptable_size(std::uint32_t width, std::uint32_t height) {
    return width != 0 && height != 0 && width <= core::max_image_width &&
           height <= core::max_image_height;
}

// A frame is W x H B,G,R,X rows in a memfd that can neither shrink (a mapping over a cut file
// faults) nor be written any more.
bool acceptable_memfd(int fd, std::size_t size) {
    const int seals = ::fcntl(fd, F_GET_SEALS);
    if (seals < 0 || (seals & fm::required_seals) != fm::required_seals) return false;
    struct stat info {};
    return ::fstat(fd, &info) == 0 && static_cast<std::uint64_t>(info.st_size) == size;
}

// One copy into memory of the engine's own, the grab's B,G,R,X rows turned into the page's
// R,G,B,255 on the way: the engine refuses array buffers over memory it did not allocate (its
// gigacage), so the page cannot see the program's memory itself.
Pixels* copy_rows(JSCContext* context, const std::uint8_t* rows, std::size_t size) {
    auto* pixels = new Pixels{
        jsc_value_new_typed_array(context, JSC_TYPED_ARRAY_UINT8_CLAMPED, size), nullptr, size};
    gsize length = 0;
    void* into = pixels->array ? jsc_value_typed_array_get_data(pixels->array, &length) : nullptr;
    if (!into || length != size) {
        free_pixels(pixels);
        return nullptr;
    }
    pixels->data = static_cast<std::uint8_t*>(into);
    core::bgra_to_rgba(std::span(rows, size), std::span(pixels->data, size),
                       core::AlphaRule::Opaque);
    return pixels;
}

Pixels* copy_memfd(JSCContext* context, int fd, std::size_t size) {
    if (!acceptable_memfd(fd, size)) return nullptr;
    // MAP_POPULATE: the file's pages exist; mapping them in one go beats a fault per 64 kB.
    void* data = ::mmap(nullptr, size, PROT_READ, MAP_SHARED | MAP_POPULATE, fd, 0);
    if (data == MAP_FAILED) return nullptr;
    Pixels* pixels = copy_rows(context, static_cast<const std::uint8_t*>(data), size);
    ::munmap(data, size);
    return pixels;
}

// A segment is the program's (our user's), at least as large as the rows; a segment cannot
// shrink under its mapping, and it is attached read-only.
Pixels* copy_segment(JSCContext* context, int id, std::size_t size) {
    struct shmid_ds info {};
    if (id < 0 || ::shmctl(id, IPC_STAT, &info) != 0 || info.shm_perm.uid != ::geteuid() ||
        info.shm_segsz < size) {
        return nullptr;
    }
    void* data = ::shmat(id, nullptr, SHM_RDONLY);
    if (data == reinterpret_cast<void*>(-1)) return nullptr;
    Pixels* pixels = copy_rows(context, static_cast<const std::uint8_t*>(data), size);
    ::shmdt(data);
    return pixels;
}

// The page calls this once the rows are where it keeps them (a canvas). Reading the data from
// the engine pins its memory for good, so neither a transfer nor the collector's next pass
// would give the 33 MB (at 4K) back; the whole pages inside the array go now instead, and the
// array reads as zeros from then on.
void release_pixels(Pixels* pixels) {
    if (!pixels->array) return;
    const auto page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
    const auto begin = (reinterpret_cast<std::uintptr_t>(pixels->data) + page - 1) / page * page;
    const auto end = (reinterpret_cast<std::uintptr_t>(pixels->data) + pixels->size) / page * page;
    if (end > begin) {
        ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_DONTNEED);
    }
    g_clear_object(&pixels->array);
}

constexpr const char* context_key = "glimra-main-world";

// Only the main frame talks to the program: a child frame (an about:blank one a script made,
// say) finds no message handlers, before any script of its own runs. Its `webkit` is a
// read-only property, but the handlers sit on it and on its prototype, which are the child's
// own. (A child of the page's own origin can still reach the page's bridge through `parent`,
// as any script of the page can.)
void hide_message_handlers(WebKitFrame* frame) {
    g_autoptr(JSCContext) context = webkit_frame_get_js_context(frame);
    g_autoptr(JSCValue) done = jsc_context_evaluate(context, R"(
        (() => {
            const none = { value: undefined, writable: false, configurable: false };
            if (!window.webkit) return;
            Object.defineProperty(Object.getPrototypeOf(window.webkit), "messageHandlers", none);
            Object.defineProperty(window.webkit, "messageHandlers", none);
        })();)",
                                                    -1);
    jsc_context_clear_exception(context);
}

// The main frame's own world, as it is after the page's latest navigation.
void on_window_cleared(WebKitScriptWorld*, WebKitWebPage* page, WebKitFrame* frame, gpointer) {
    if (!webkit_frame_is_main_frame(frame)) {
        hide_message_handlers(frame);
        return;
    }
    g_object_set_data_full(G_OBJECT(page), context_key, webkit_frame_get_js_context(frame),
                           g_object_unref);
}

JSCContext* main_world(WebKitWebPage* page) {
    return static_cast<JSCContext*>(g_object_get_data(G_OBJECT(page), context_key));
}

// Takes `pixels`.
void dispatch(JSCContext* context, const char* event, const char* payload_json, Pixels* pixels,
              std::uint32_t width, std::uint32_t height) {
    g_autoptr(JSCValue) data = JSC_VALUE(g_object_ref(pixels->array));
    // The function owns the rows' reference from here: the collector frees them once neither
    // it nor the page holds them.
    g_autoptr(JSCValue) release = jsc_value_new_function(
        context, fm::release_key, G_CALLBACK(release_pixels), pixels, free_pixels, G_TYPE_NONE, 0);
    g_autoptr(JSCValue) payload = jsc_value_new_from_json(context, payload_json);
    g_autoptr(JSCValue) dispatcher = jsc_context_get_value(context, fm::page_dispatch);
    if (!payload || !jsc_value_is_object(payload) || !jsc_value_is_function(dispatcher)) return;
    g_autoptr(JSCValue) shared = jsc_value_new_object(context, nullptr, nullptr);
    g_autoptr(JSCValue) w = jsc_value_new_number(context, width);
    g_autoptr(JSCValue) h = jsc_value_new_number(context, height);
    jsc_value_object_set_property(shared, "width", w);
    jsc_value_object_set_property(shared, "height", h);
    jsc_value_object_set_property(shared, "data", data);
    jsc_value_object_set_property(shared, fm::release_key, release);
    jsc_value_object_set_property(payload, fm::payload_key, shared);
    g_autoptr(JSCValue) result = jsc_value_function_call(dispatcher, G_TYPE_STRING, event,
                                                         JSC_TYPE_VALUE, payload, G_TYPE_NONE);
}

// The frame a message carries, in the page's memory, or null when it is not one it takes.
Pixels* frame_of(JSCContext* context, std::string_view name, GVariant* params, GUnixFDList* fds,
                 char** event, char** payload, guint32* width, guint32* height) {
    if (name == fm::name) {
        if (!params || !fds || g_unix_fd_list_get_length(fds) != 1 ||
            !g_variant_is_of_type(params, G_VARIANT_TYPE(fm::parameters_type))) {
            return nullptr;
        }
        g_variant_get(params, fm::parameters_type, event, payload, width, height);
        const int fd = g_unix_fd_list_get(fds, 0, nullptr);  // a duplicate of our own
        if (fd < 0) return nullptr;
        Pixels* pixels = acceptable_size(*width, *height)
                             ? copy_memfd(context, fd, std::size_t{*width} * *height * 4)
                             : nullptr;
        ::close(fd);
        return pixels;
    }
    if (!params || (fds && g_unix_fd_list_get_length(fds) != 0) ||
        !g_variant_is_of_type(params, G_VARIANT_TYPE(fm::segment_parameters_type))) {
        return nullptr;
    }
    gint32 id = -1;
    g_variant_get(params, fm::segment_parameters_type, event, payload, width, height, &id);
    return acceptable_size(*width, *height)
               ? copy_segment(context, id, std::size_t{*width} * *height * 4)
               : nullptr;
}

gboolean on_message(WebKitWebPage* page, WebKitUserMessage* message, gpointer) {
    const char* name = webkit_user_message_get_name(message);
    if (!name ||
        (std::string_view(name) != fm::name && std::string_view(name) != fm::segment_name)) {
        return FALSE;
    }
    // Answered whatever comes of it, so the program is never left waiting; "taken" only for a
    // frame the page gets, and before the page hears of it, as its answer to the frame follows.
    JSCContext* context = main_world(page);
    g_autofree char* event = nullptr;
    g_autofree char* payload = nullptr;
    guint32 width = 0, height = 0;
    Pixels* pixels =
        is_program_page(page) && context
            ? frame_of(context, name, webkit_user_message_get_parameters(message),
                       webkit_user_message_get_fd_list(message), &event, &payload, &width, &height)
            : nullptr;
    webkit_user_message_send_reply(
        message, webkit_user_message_new(fm::taken, g_variant_new_boolean(pixels != nullptr)));
    if (pixels) dispatch(context, event, payload, pixels, width, height);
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
