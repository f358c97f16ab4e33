// SPDX-License-Identifier: MIT
#pragma once
// What the X11 tests and the desktop benchmarks share: a client connection of their own and
// pictures of known colours on the screen.
#include <X11/Xlib.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace glimra::testkit {

struct DisplayClose {
    void operator()(Display* display) const { XCloseDisplay(display); }
};
using DisplayPtr = std::unique_ptr<Display, DisplayClose>;

struct Rgb {
    std::uint8_t r = 0, g = 0, b = 0;
    bool operator==(const Rgb&) const = default;
};

// The colour of the picture at screen pixel (x, y).
using Painter = std::function<Rgb(int x, int y)>;

// A pixmap of the screen's depth, painted pixel by pixel; freed with the object.
class PaintedPixmap {
public:
    PaintedPixmap(Display* display, int width, int height, const Painter& paint);
    ~PaintedPixmap();
    PaintedPixmap(const PaintedPixmap&) = delete;
    PaintedPixmap& operator=(const PaintedPixmap&) = delete;

    [[nodiscard]] Pixmap pixmap() const { return m_pixmap; }

private:
    Display* m_display;
    Pixmap m_pixmap = 0;
};

// An override-redirect window over the whole screen with the picture as its background, so
// the server repaints it by itself; mapped when the constructor returns.
class PatternWindow {
public:
    PatternWindow(Display* display, const Painter& paint);
    ~PatternWindow();
    PatternWindow(const PatternWindow&) = delete;
    PatternWindow& operator=(const PatternWindow&) = delete;

private:
    Display* m_display;
    PaintedPixmap m_pixmap;
    Window m_window = 0;
};

// Pictures for the root window's background, one of them shown at a time (the first when the
// constructor returns); black again when the object goes.
class RootBackground {
public:
    RootBackground(Display* display, int width, int height, const std::vector<Painter>& pictures);
    ~RootBackground();
    RootBackground(const RootBackground&) = delete;
    RootBackground& operator=(const RootBackground&) = delete;

    // Returns once the server has it.
    void show(std::size_t picture);
    [[nodiscard]] std::size_t count() const { return m_pixmaps.size(); }

private:
    Display* m_display;
    std::vector<std::unique_ptr<PaintedPixmap>> m_pixmaps;
};

}  // namespace glimra::testkit
