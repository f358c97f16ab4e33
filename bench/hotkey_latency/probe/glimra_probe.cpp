// SPDX-License-Identifier: MIT
// A timing probe preloaded into the glimra process (LD_PRELOAD) by the latency benchmark. It
// wraps a few library calls the program makes on its way from the hotkey to the shown overlay
// and appends "name monotonic-ns [details]" lines to $GLIMRA_BENCH_PROBE. It changes nothing
// the calls do; the page gets a small script that times the image load and its drawing.
#include <X11/Xlib.h>
#include <X11/extensions/XShm.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <gtk/gtk.h>
#include <unistd.h>
#include <webkit2/webkit2.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <mutex>
#include <set>
#include <string>

namespace {

// Puts timing wrappers in front of X11, GTK, GLib, WebKit and C library functions. Each wrapper
// has the name and signature of the function it covers, finds the next definition through `real`,
// and passes the call on, with time marks before or after it. The page side is timed through a
// wrapped URI scheme callback and through this injected script, whose messages come back to
// on_page_message. Marks from both sides end up in one log through `mark`, so they share a clock
// and can be put in order.
const char page_script[] =
#include "page_probe.js.inc"
    ;

void mark(const char* name, const std::string& details = {}) {
    timespec now{};
    // Read before anything else, so opening the log and formatting the line do not delay the time
    // noted. The log reader turns these nanoseconds straight into a Clock time point, so both
    // sides must use the same clock.
    clock_gettime(CLOCK_MONOTONIC, &now);
    // Opened once, at the first mark. Without the variable, or if the open fails, -1 is remembered
    // and later marks return at once.
    static const int fd = [] {
        const char* path = std::getenv("GLIMRA_BENCH_PROBE");
        return path ? open(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600) : -1;
    }();
    if (fd < 0) return;
    char line[512];
    const long long ns = (long long)now.tv_sec * 1000000000LL + now.tv_nsec;
    const int n = std::snprintf(line, sizeof line, "%s %lld %s\n", name, ns, details.c_str());
    // snprintf returns the length the full text would need, so it is capped at what the buffer
    // holds: 600 becomes 511. The line goes out in one appending write, which keeps marks from
    // several threads apart.
    if (n > 0) (void)!write(fd, line, std::size_t(std::min<int>(n, sizeof line - 1)));
}

template <typename F>
F real(const char* name) {
    // RTLD_NEXT skips this library and finds the definition after it. A plain call by name would
    // land in the wrapper again and recurse without end. The callers keep the result in a static,
    // so the lookup is done once for each function.
    return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

// Keeps the program's callback together with its own data, because the hook itself takes the
// single data slot of the registration.
struct SchemeHook {
    WebKitURISchemeRequestCallback callback;
    gpointer data;
};

void scheme_trampoline(WebKitURISchemeRequest* request, gpointer data) {
    const auto* hook = static_cast<SchemeHook*>(data);
    const char* path = webkit_uri_scheme_request_get_path(request);
    // Marked before the program's handler runs, so the time is that of the request's arrival and
    // not of the answer.
    if (path && std::strstr(path, "frozen")) mark("scheme_request");
    if (path && (std::strstr(path, "copy_image") || std::strstr(path, "save_image"))) {
        mark("ipc_request");
    }
    hook->callback(request, hook->data);
}

// "name key=value ..." from the page script. The 4.1 API hands a WebKitJavascriptResult to
// plain (no reply) handlers.
void on_page_message(WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer) {
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    char* text = jsc_value_to_string(webkit_javascript_result_get_js_value(result));
    G_GNUC_END_IGNORE_DEPRECATIONS
    const std::string line = text ? text : "";
    // The string belongs to the caller and is released here, after its copy into line.
    g_free(text);
    const auto space = line.find(' ');
    // "loaded ms=12.5" is split into the name "loaded" and the details "ms=12.5". Without a space
    // the whole text is the name and the details stay empty.
    mark(line.substr(0, space).c_str(), space == std::string::npos ? "" : line.substr(space + 1));
}

// PNG files opened for writing, to mark when they are closed.
std::mutex png_files_mutex;
// Holds the streams by address from fopen to fclose. The mutex is needed because those calls may
// come from different threads.
std::set<FILE*> png_files;

bool is_overlay(GtkWidget* widget) {
    // The cast below needs a real window. This check is also false for null and for other widgets.
    if (!GTK_IS_WINDOW(widget)) return false;
    const char* title = gtk_window_get_title(GTK_WINDOW(widget));
    return title && std::strcmp(title, "Glimra") == 0;
}

}  // namespace

extern "C" {

int XNextEvent(Display* display, XEvent* event) {
    static auto next = real<int (*)(Display*, XEvent*)>("XNextEvent");
    // This call blocks until an event is there, so the mark can only come after it. It gives the
    // time the program received the key, not the time of the press.
    const int result = next(display, event);
    // The type is tested first because the xkey member of the event union is meaningful only for
    // key events.
    if (event->type == KeyPress &&
        event->xkey.keycode == XKeysymToKeycode(display, XStringToKeysym("Print"))) {
        mark("key_received");
    }
    return result;
}

Bool XShmGetImage(Display* display, Drawable d, XImage* image, int x, int y, unsigned long planes) {
    static auto get =
        real<Bool (*)(Display*, Drawable, XImage*, int, int, unsigned long)>("XShmGetImage");
    // The begin and end marks sit directly around the real call, so their difference is the cost
    // of the grab alone.
    mark("grab_begin");
    const Bool ok = get(display, d, image, x, y, planes);
    mark("grab_end");
    return ok;
}

// Start-up, for where the time to the tray icon goes: marks relative to the process start are
// "name ns" like the others; the probe is loaded before the program, so its first mark is early.
__attribute__((constructor)) void probe_loaded() {
    mark("process_start");
}

gboolean gtk_init_check(int* argc, char*** argv) {
    static auto init = real<gboolean (*)(int*, char***)>("gtk_init_check");
    mark("gtk_init_begin");
    // The result is kept so that the end mark can be written before it is handed back unchanged.
    const gboolean ok = init(argc, argv);
    mark("gtk_init_end");
    return ok;
}

WebKitWebContext* webkit_web_context_new_ephemeral() {
    static auto make = real<WebKitWebContext* (*)()>("webkit_web_context_new_ephemeral");
    mark("web_context_begin");
    WebKitWebContext* context = make();
    mark("web_context_end");
    return context;
}

GtkStatusIcon* gtk_status_icon_new_from_pixbuf(GdkPixbuf* pixbuf) {
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    static auto make = real<GtkStatusIcon* (*)(GdkPixbuf*)>("gtk_status_icon_new_from_pixbuf");
    G_GNUC_END_IGNORE_DEPRECATIONS
    mark("status_icon");
    // The mark is already written at this point, so the time to make the icon is not part of it.
    return make(pixbuf);
}

int XGrabKey(Display* display, int keycode, unsigned int modifiers, Window window, Bool owner,
             int pointer_mode, int keyboard_mode) {
    static auto grab =
        real<int (*)(Display*, int, unsigned int, Window, Bool, int, int)>("XGrabKey");
    // A program that grabs a key with several modifier sets leaves one mark for each call;
    // first_mark in the log reader then picks the earliest.
    mark("grab_key");
    return grab(display, keycode, modifiers, window, owner, pointer_mode, keyboard_mode);
}

void g_main_loop_run(GMainLoop* loop) {
    static auto run = real<void (*)(GMainLoop*)>("g_main_loop_run");
    // Has to come before the call, which returns only when the loop quits.
    mark("main_loop");
    run(loop);
}

// The first capture of a size makes its shared-memory segment.
Bool XShmAttach(Display* display, XShmSegmentInfo* info) {
    static auto attach = real<Bool (*)(Display*, XShmSegmentInfo*)>("XShmAttach");
    mark("shm_attach_begin");
    const Bool ok = attach(display, info);
    mark("shm_attach_end");
    return ok;
}

// The native picture of the frozen frame: made as an X pixmap, then the window's background.
cairo_surface_t* gdk_window_create_similar_surface(GdkWindow* window, cairo_content_t content,
                                                   int width, int height) {
    static auto create = real<cairo_surface_t* (*)(GdkWindow*, cairo_content_t, int, int)>(
        "gdk_window_create_similar_surface");
    // Has no end mark of its own: the stretch is closed by backdrop_set, written when the pattern
    // is put on a window.
    mark("backdrop_begin");
    return create(window, content, width, height);
}

void gdk_window_set_background_pattern(GdkWindow* window, cairo_pattern_t* pattern) {
    static auto set =
        real<void (*)(GdkWindow*, cairo_pattern_t*)>("gdk_window_set_background_pattern");
    set(window, pattern);
    // A null pattern clears the background, so it is not marked as a picture being set.
    if (pattern) mark("backdrop_set");
}

void webkit_web_context_register_uri_scheme(WebKitWebContext* context, const gchar* scheme,
                                            WebKitURISchemeRequestCallback callback, gpointer data,
                                            GDestroyNotify destroy) {
    static auto reg =
        real<void (*)(WebKitWebContext*, const gchar*, WebKitURISchemeRequestCallback, gpointer,
                      GDestroyNotify)>("webkit_web_context_register_uri_scheme");
    // The hook lives as long as the process; `destroy` is not needed for that.
    (void)destroy;
    auto* hook = new SchemeHook{callback, data};
    // The trampoline goes in place of the program's callback, with the hook as its data. The null
    // notifier means nothing frees the hook while requests can still arrive.
    reg(context, scheme, scheme_trampoline, hook, nullptr);
}

void webkit_uri_scheme_request_finish_with_response(WebKitURISchemeRequest* request,
                                                    WebKitURISchemeResponse* response) {
    static auto finish = real<void (*)(WebKitURISchemeRequest*, WebKitURISchemeResponse*)>(
        "webkit_uri_scheme_request_finish_with_response");
    const char* path = webkit_uri_scheme_request_get_path(request);
    // Worked out before the request is handed to finish, so neither the request nor its path is
    // touched afterwards.
    const bool frozen = path && std::strstr(path, "frozen");
    finish(request, response);
    if (frozen) mark("scheme_finished");
}

void webkit_web_view_evaluate_javascript(WebKitWebView* view, const char* script, gssize length,
                                         const char* world, const char* source_uri,
                                         GCancellable* cancellable, GAsyncReadyCallback callback,
                                         gpointer data) {
    static auto eval =
        real<void (*)(WebKitWebView*, const char*, gssize, const char*, const char*, GCancellable*,
                      GAsyncReadyCallback, gpointer)>("webkit_web_view_evaluate_javascript");
    // Marked before the script is handed over, so the time is that of sending and not of running
    // it in the page.
    if (script && std::strstr(script, "capture-ready")) mark("emit");
    eval(view, script, length, world, source_uri, cancellable, callback, data);
}

gboolean webkit_user_content_manager_register_script_message_handler_with_reply(
    WebKitUserContentManager* manager, const char* name, const char* world) {
    static auto reg = real<gboolean (*)(WebKitUserContentManager*, const char*, const char*)>(
        "webkit_user_content_manager_register_script_message_handler_with_reply");
    static std::set<WebKitUserContentManager*> probed;
    // insert reports true only the first time a manager is seen. A program that registers several
    // handlers on one manager thus gets the page script and the message handler once.
    if (probed.insert(manager).second) {
        WebKitUserScript* script =
            webkit_user_script_new(page_script, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                   WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
        webkit_user_content_manager_add_script(manager, script);
        webkit_user_script_unref(script);
        // Connected before the handler is registered, so no message can arrive unheard. The name
        // after the two colons must match the registered one.
        g_signal_connect(manager, "script-message-received::glimraProbe",
                         G_CALLBACK(on_page_message), nullptr);
        webkit_user_content_manager_register_script_message_handler(manager, "glimraProbe");
    }
    return reg(manager, name, world);
}

void gtk_widget_show(GtkWidget* widget) {
    static auto show = real<void (*)(GtkWidget*)>("gtk_widget_show");
    // Decided once before the call, so the begin and end marks come as a pair even if showing the
    // window changes its title.
    const bool overlay = is_overlay(widget);
    if (overlay) mark("show_begin");
    show(widget);
    if (overlay) mark("show_end");
}

void gtk_widget_hide(GtkWidget* widget) {
    static auto hide = real<void (*)(GtkWidget*)>("gtk_widget_hide");
    if (is_overlay(widget)) mark("hide");
    hide(widget);
}

gboolean gtk_clipboard_set_with_data(GtkClipboard* clipboard, const GtkTargetEntry* targets,
                                     guint count, GtkClipboardGetFunc get,
                                     GtkClipboardClearFunc clear, gpointer data) {
    static auto set =
        real<gboolean (*)(GtkClipboard*, const GtkTargetEntry*, guint, GtkClipboardGetFunc,
                          GtkClipboardClearFunc, gpointer)>("gtk_clipboard_set_with_data");
    mark("clipboard_set_begin");
    const gboolean ok = set(clipboard, targets, count, get, clear, data);
    mark("clipboard_set_end");
    return ok;
}

gint gtk_native_dialog_run(GtkNativeDialog* dialog) {
    static auto run = real<gint (*)(GtkNativeDialog*)>("gtk_native_dialog_run");
    mark("dialog_begin");
    // Blocks until the dialog is answered, so the stretch between the marks includes the user's
    // own time.
    const gint response = run(dialog);
    mark("dialog_end");
    return response;
}

FILE* fopen(const char* path, const char* mode) {
    static auto open_file = real<FILE* (*)(const char*, const char*)>("fopen");
    FILE* file = open_file(path, mode);
    const std::size_t n = path ? std::strlen(path) : 0;
    // Only a successful open for writing is tracked, and the ending must be lower case. The length
    // test keeps the pointer arithmetic inside the string: "a.png" passes, a bare ".png" does not.
    if (file && mode && std::strchr(mode, 'w') && n > 4 && std::strcmp(path + n - 4, ".png") == 0) {
        mark("file_open");
        std::lock_guard lock(png_files_mutex);
        png_files.insert(file);
    }
    return file;
}

int fclose(FILE* file) {
    static auto close_file = real<int (*)(FILE*)>("fclose");
    bool png = false;
    {
        std::lock_guard lock(png_files_mutex);
        // Taken out before the close: once closed, the same address may be given to a new file by
        // another thread, whose entry would then be erased instead.
        png = png_files.erase(file) > 0;
    }
    const int result = close_file(file);
    // Closing flushes what is still buffered, so the mark after it stands for the file being fully
    // handed to the system.
    if (png) mark("file_closed");
    return result;
}

}  // extern "C"
