// SPDX-License-Identifier: MIT
#include "display.hpp"

#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <cstdio>
#include <cstdlib>

namespace glimra::bench {

std::expected<DisplayPtr, std::string> open_display() {
    DisplayPtr display(XOpenDisplay(nullptr));
    if (!display) {
        return std::unexpected("cannot open display " +
                               std::string(std::getenv("DISPLAY") ?: "(unset)"));
    }
    int event_base = 0, error_base = 0, major = 0, minor = 0;
    if (!XTestQueryExtension(display.get(), &event_base, &error_base, &major, &minor)) {
        return std::unexpected("the X server has no XTest");
    }
    return display;
}

std::string to_string(Rgb c) {
    char text[32];
    std::snprintf(text, sizeof text, "(%d,%d,%d)", c.r, c.g, c.b);
    return text;
}

bool near(Rgb a, Rgb b, int tolerance) {
    auto close = [tolerance](int x, int y) { return std::abs(x - y) <= tolerance; };
    return close(a.r, b.r) && close(a.g, b.g) && close(a.b, b.b);
}

namespace {

// XDestroyImage frees the pixel data that XGetImage allocated along with the header, so the
// pointer owns both.
struct ImageFree {
    void operator()(XImage* image) const { XDestroyImage(image); }
};

// Cuts one colour out of a pixel and scales it to 0..255, whatever the width of its mask. With
// mask 0xF800 the shift is 11 and max is 31, so a field of 16 gives 16 * 255 / 31 = 131. An empty
// mask returns early because the loop below would find no set bit to stop at.
std::uint8_t channel(unsigned long pixel, unsigned long mask) {
    if (mask == 0) {
        return 0;
    }
    int shift = 0;
    while (((mask >> shift) & 1UL) == 0) {
        ++shift;
    }
    const unsigned long max = mask >> shift;
    return static_cast<std::uint8_t>(((pixel & mask) >> shift) * 255 / max);
}

}  // namespace

std::optional<Rgb> read_root_pixel(Display* display, Point at) {
    std::unique_ptr<XImage, ImageFree> image(
        XGetImage(display, DefaultRootWindow(display), at.x, at.y, 1, 1, AllPlanes, ZPixmap));
    if (!image) {
        return std::nullopt;
    }
    const unsigned long pixel = XGetPixel(image.get(), 0, 0);
    return Rgb{channel(pixel, image->red_mask), channel(pixel, image->green_mask),
               channel(pixel, image->blue_mask)};
}

// One request fetches the whole rectangle, so its pixels belong to the same moment. Image
// coordinates start at the rectangle's corner: the screen's pixel (x + col, y + row) ends up at
// out[row * width + col].
std::vector<Rgb> read_root_area(Display* display, int x, int y, int width, int height) {
    std::unique_ptr<XImage, ImageFree> image(XGetImage(display, DefaultRootWindow(display), x, y,
                                                       unsigned(width), unsigned(height), AllPlanes,
                                                       ZPixmap));
    std::vector<Rgb> out;
    if (!image) return out;
    out.reserve(std::size_t(width) * std::size_t(height));
    for (int row = 0; row < height; ++row) {
        for (int col = 0; col < width; ++col) {
            const unsigned long pixel = XGetPixel(image.get(), col, row);
            out.push_back(Rgb{channel(pixel, image->red_mask), channel(pixel, image->green_mask),
                              channel(pixel, image->blue_mask)});
        }
    }
    return out;
}

// XTest injects key codes, not symbols, so the symbol is looked up in the current keyboard mapping
// first. Only that key moves: a symbol that needs Shift does not bring Shift with it, and the
// caller has to press it.
void key_event(Display* display, unsigned long keysym, bool press) {
    const KeyCode code = XKeysymToKeycode(display, keysym);
    XTestFakeKeyEvent(display, code, press ? True : False, CurrentTime);
    XFlush(display);
}

void key_tap(Display* display, unsigned long keysym) {
    key_event(display, keysym, true);
    key_event(display, keysym, false);
}

// The modifier goes down before the key and up after it. In any other order the program under test
// would see the key without its modifier.
void key_chord(Display* display, unsigned long modifier, unsigned long keysym) {
    key_event(display, modifier, true);
    key_tap(display, keysym);
    key_event(display, modifier, false);
}

void move_pointer(Display* display, Point to) {
    XTestFakeMotionEvent(display, DefaultScreen(display), to.x, to.y, CurrentTime);
    XFlush(display);
}

void button_event(Display* display, unsigned int button, bool press) {
    XTestFakeButtonEvent(display, button, press ? True : False, CurrentTime);
    XFlush(display);
}

namespace {

// Appends the descendants of a window, each one before its own children; the window passed in is
// not listed itself, so the root is absent from the result.
void collect(Display* display, Window window, std::vector<WindowInfo>& out) {
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(display, window, &root, &parent, &children, &count)) {
        return;
    }
    // The children are copied so that Xlib's array can be freed before the recursion. Without
    // children the pointer is null and the count 0, which makes an empty vector.
    std::vector<Window> kids(children, children + count);
    if (children) {
        XFree(children);
    }
    for (Window child : kids) {
        WindowInfo info;
        info.id = child;
        XWindowAttributes attributes{};
        // A window that vanished since the query is left out together with its subtree.
        if (!XGetWindowAttributes(display, child, &attributes)) {
            continue;
        }
        info.width = attributes.width;
        info.height = attributes.height;
        // IsViewable also needs every ancestor to be mapped, so a mapped child of an unmapped
        // parent counts as not mapped here.
        info.mapped = attributes.map_state == IsViewable;
        Window ignored = 0;
        // The position in the attributes is relative to the parent, so the window's own corner (0,
        // 0) is translated to the root instead.
        XTranslateCoordinates(display, child, root, 0, 0, &info.root_origin.x, &info.root_origin.y,
                              &ignored);
        char* name = nullptr;
        if (XFetchName(display, child, &name) && name) {
            info.name = name;
            XFree(name);
        }
        XClassHint hint{};
        if (XGetClassHint(display, child, &hint)) {
            info.res_class = hint.res_class ? hint.res_class : "";
            XFree(hint.res_name);
            XFree(hint.res_class);
        }
        out.push_back(info);
        collect(display, child, out);
    }
}

// Windows can vanish while the tree is walked; such errors are expected here.
int ignore_errors(Display*, XErrorEvent*) {
    return 0;
}

}  // namespace

// X errors arrive later than the requests that cause them. The first XSync lets errors of earlier
// requests reach the previous handler, and the second collects those of the walk while
// ignore_errors is still in place. The handler is one for the whole process, so other X errors
// raised during the walk are dropped too.
std::vector<WindowInfo> list_windows(Display* display) {
    XSync(display, False);
    auto previous = XSetErrorHandler(ignore_errors);
    std::vector<WindowInfo> out;
    collect(display, DefaultRootWindow(display), out);
    XSync(display, False);
    XSetErrorHandler(previous);
    return out;
}

namespace {

std::string name_of(Display* display, Window window) {
    char* name = nullptr;
    std::string out;
    if (XFetchName(display, window, &name) && name) {
        out = name;
        XFree(name);
    }
    return out;
}

// Gives 0 for a child of the root, for the root and for a failed query, which ends the walk in
// focus_and_name before it climbs to the root.
Window parent_of(Display* display, Window window) {
    Window root = 0, parent = 0, *children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(display, window, &root, &parent, &children, &count)) return 0;
    if (children) XFree(children);
    return parent == root ? 0 : parent;
}

// The focused window and the first name on the way up from it.
std::pair<Window, std::string> focus_and_name(Display* display) {
    Window focus = 0;
    int revert = 0;
    XGetInputFocus(display, &focus, &revert);
    // None and PointerRoot are special values, not windows, so they must not reach the name and
    // tree requests. They are returned as they are for describe_focus to tell apart.
    if (focus == None || focus == PointerRoot) return {focus, {}};
    // Focus often sits on an unnamed inner window. The id returned stays that of the focused
    // window, while the name may come from a window above it.
    for (Window w = focus; w != 0; w = parent_of(display, w)) {
        if (auto name = name_of(display, w); !name.empty()) return {focus, name};
    }
    return {focus, {}};
}

}  // namespace

std::string describe_focus(Display* display) {
    const auto [focus, name] = focus_and_name(display);
    if (focus == None) return "none";
    if (focus == PointerRoot) return "pointer root";
    char id[32];
    std::snprintf(id, sizeof id, "0x%lx", focus);
    return name.empty() ? std::string(id) : std::string(id) + " \"" + name + "\"";
}

bool focus_is_in(Display* display, const std::string& name) {
    return focus_and_name(display).second == name;
}

// Searches depth first: a child's whole subtree is tried before its next sibling. XQueryTree lists
// siblings from the bottom of the stack to the top, so among named siblings the lowest one wins.
Window named_window_in(Display* display, Window top) {
    if (top == 0) return 0;
    if (!name_of(display, top).empty()) return top;
    Window root = 0, parent = 0, *children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(display, top, &root, &parent, &children, &count)) return 0;
    std::vector<Window> kids(children, children + count);
    if (children) XFree(children);
    for (Window child : kids) {
        if (const Window found = named_window_in(display, child)) return found;
    }
    return 0;
}

}  // namespace glimra::bench
