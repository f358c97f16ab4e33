// SPDX-License-Identifier: MIT
#include "testkit/x11_display.hpp"

#include <X11/Xutil.h>

#include <cstdlib>

namespace glimra::testkit {

namespace {

// Turns a colour callback into a pixmap on the X server and shows it as the background of a
// full-screen window or of the root window. Both ways build on PaintedPixmap, and the server
// paints from the pixmap, so nothing here redraws on expose. The objects keep the Display pointer
// they are given, so the connection must outlive them.
int screen_width(Display* display) {
    return DisplayWidth(display, DefaultScreen(display));
}
int screen_height(Display* display) {
    return DisplayHeight(display, DefaultScreen(display));
}

}  // namespace

PaintedPixmap::PaintedPixmap(Display* display, int width, int height, const Painter& paint)
    : m_display(display) {
    const int screen = DefaultScreen(display);
    const auto depth = static_cast<unsigned>(DefaultDepth(display, screen));
    m_pixmap = XCreatePixmap(display, DefaultRootWindow(display), static_cast<unsigned>(width),
                             static_cast<unsigned>(height), depth);
    // With no data and a stride of 0, Xlib works out bytes_per_line from the width and the 32-bit
    // padding; the allocation below relies on it.
    XImage* image =
        XCreateImage(display, DefaultVisual(display, screen), depth, ZPixmap, 0, nullptr,
                     static_cast<unsigned>(width), static_cast<unsigned>(height), 32, 0);
    // The image owns the pixels and frees them with XDestroyImage.
    image->data = static_cast<char*>(std::malloc(std::size_t(image->bytes_per_line) * height));
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const Rgb c = paint(x, y);
            // Red lands in bits 16 to 23, green in 8 to 15, blue in 0 to 7: (1, 2, 3) becomes
            // 0x010203. The visual's channel masks must match.
            XPutPixel(image, x, y, static_cast<unsigned long>(c.r) << 16 | c.g << 8 | c.b);
        }
    }
    GC gc = XCreateGC(display, m_pixmap, 0, nullptr);
    XPutImage(display, m_pixmap, gc, image, 0, 0, 0, 0, static_cast<unsigned>(width),
              static_cast<unsigned>(height));
    XFreeGC(display, gc);
    XDestroyImage(image);
}

PaintedPixmap::~PaintedPixmap() {
    XFreePixmap(m_display, m_pixmap);
}

PatternWindow::PatternWindow(Display* display, const Painter& paint)
    : m_display(display), m_pixmap(display, screen_width(display), screen_height(display), paint) {
    const int screen = DefaultScreen(display);
    XSetWindowAttributes attributes{};
    // Keeps a window manager from redirecting the map request, so the window stays at (0, 0) and
    // undecorated.
    attributes.override_redirect = True;
    attributes.background_pixmap = m_pixmap.pixmap();
    // Selected at creation, before mapping; without it no MapNotify would arrive and the wait
    // below would never end.
    attributes.event_mask = StructureNotifyMask;
    m_window = XCreateWindow(
        display, DefaultRootWindow(display), 0, 0, static_cast<unsigned>(screen_width(display)),
        static_cast<unsigned>(screen_height(display)), 0, DefaultDepth(display, screen),
        InputOutput, CopyFromParent, CWOverrideRedirect | CWBackPixmap | CWEventMask, &attributes);
    XMapRaised(display, m_window);
    XEvent event;
    do XWindowEvent(display, m_window, StructureNotifyMask, &event);
    while (event.type != MapNotify);
    XSync(display, False);
}

// The window goes first; the pixmap member is freed after this body.
PatternWindow::~PatternWindow() {
    XDestroyWindow(m_display, m_window);
    XSync(m_display, False);
}

RootBackground::RootBackground(Display* display, int width, int height,
                               const std::vector<Painter>& pictures)
    : m_display(display) {
    for (const Painter& paint : pictures) {
        m_pixmaps.push_back(std::make_unique<PaintedPixmap>(display, width, height, paint));
    }
    if (!m_pixmaps.empty()) show(0);
}

void RootBackground::show(std::size_t picture) {
    const Window root = DefaultRootWindow(m_display);
    // An index out of range throws here, before the root changes.
    XSetWindowBackgroundPixmap(m_display, root, m_pixmaps.at(picture)->pixmap());
    // A new background alone repaints nothing; clearing draws it.
    XClearWindow(m_display, root);
    XSync(m_display, False);
}

RootBackground::~RootBackground() {
    const Window root = DefaultRootWindow(m_display);
    // Takes the root off the pixmaps before the vector frees them.
    XSetWindowBackground(m_display, root, BlackPixel(m_display, DefaultScreen(m_display)));
    XClearWindow(m_display, root);
    XSync(m_display, False);
}

}  // namespace glimra::testkit
