// SPDX-License-Identifier: MIT
#pragma once
// What the program needs from the desktop it runs on. Backends: x11/, wayland/, win32/, fake/.
#include <chrono>
#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "core/bytes.hpp"
#include "core/capture_error.hpp"
#include "core/frame.hpp"
#include "core/image.hpp"
#include "core/region.hpp"
#include "core/screen_windows.hpp"
#include "core/settings.hpp"

namespace glimra::platform {

using core::CaptureError;

// Opaque monitor identity; only the backend that made it knows what it means.
struct MonitorHandle {
    std::uint64_t id = 0;
    bool operator==(const MonitorHandle&) const = default;
};

// Monitors and pixels. Nothing is cached: every call asks the system afresh.
// Safe to call from any thread.
class Screen {
public:
    virtual ~Screen() = default;

    // The first monitor containing the point, else "Not found monitor".
    virtual std::expected<MonitorHandle, CaptureError> monitor_at(std::int32_t x,
                                                                  std::int32_t y) = 0;
    virtual std::expected<std::vector<MonitorHandle>, CaptureError> monitors() = 0;
    virtual std::expected<std::int32_t, CaptureError> monitor_x(MonitorHandle m) = 0;
    virtual std::expected<std::int32_t, CaptureError> monitor_y(MonitorHandle m) = 0;
    virtual std::expected<std::uint32_t, CaptureError> monitor_width(MonitorHandle m) = 0;
    virtual std::expected<std::uint32_t, CaptureError> monitor_height(MonitorHandle m) = 0;
    // Never fails: falls back to 1.0.
    virtual float monitor_scale(MonitorHandle m) = 0;
    // One desktop rectangle in physical pixels as RGBA, top row first.
    virtual std::expected<core::RgbaImage, CaptureError> grab_desktop(std::int32_t x,
                                                                      std::int32_t y,
                                                                      std::uint32_t width,
                                                                      std::uint32_t height) = 0;
    // The same rectangle as B,G,R,X rows (X unspecified), the order screens deliver, into
    // `out` of width x height x 4 bytes. Backends that hold the pixels so skip any conversion;
    // this one converts the RGBA grab.
    virtual std::expected<void, CaptureError> grab_desktop_bgrx(std::int32_t x, std::int32_t y,
                                                                std::uint32_t width,
                                                                std::uint32_t height,
                                                                std::span<std::uint8_t> out);
    // The same rectangle as a frame of its own. Backends whose server writes into memory the
    // frame can hold (X11's shared segment) hand out that memory, never one a frame still
    // holds; this one fills a buffer from `pool`.
    virtual std::expected<core::BgrxFrame, CaptureError> grab_frame(std::int32_t x, std::int32_t y,
                                                                    std::uint32_t width,
                                                                    std::uint32_t height,
                                                                    core::BufferPool& pool);
    // The windows shown on the desktop now, topmost first, in desktop pixels: frames as the
    // window manager draws them, menus and tooltips included. Empty where the desktop does
    // not tell. Cheap enough to take with every capture.
    virtual std::vector<core::ScreenWindow> windows() { return {}; }
};

// Opaque window identity (an X window id, an HWND); 0 is no window. The scroll log prints `id`.
struct WindowHandle {
    std::uint64_t id = 0;
    explicit operator bool() const { return id != 0; }
    bool operator==(const WindowHandle&) const = default;
};

enum class ArrowKey { Down, Up };

// Pointer and keyboard: what the capture reads and the scroll capture injects. Points are
// physical desktop pixels. Injection failures are silent: the scroll capture only watches
// whether the page moved. Safe to call from any thread.
class Input {
public:
    virtual ~Input() = default;

    virtual std::expected<std::pair<double, double>, std::string> cursor_position() = 0;

    // Puts the pointer at the point (SetCursorPos, XWarpPointer).
    virtual void set_cursor(std::int32_t x, std::int32_t y) = 0;
    // An injected absolute pointer move, seen by the desktop as device input.
    virtual void move_pointer(std::int32_t x, std::int32_t y) = 0;
    // Injected wheel notches at the pointer; positive scrolls down.
    virtual void wheel(std::int32_t notches) = 0;
    // Wheel notches posted straight to `window` (no injection), with the pointer's desktop
    // point as the event's position; positive scrolls down.
    virtual void post_wheel(WindowHandle window, std::int32_t x, std::int32_t y,
                            std::int32_t notches) = 0;
    // One injected press and release; goes to the focused window.
    virtual void click_key(ArrowKey key) = 0;
    // Whether Ctrl, Shift, Alt or a Super/Windows key is down right now.
    virtual bool modifiers_held() = 0;
    // The deepest window under the point, or none.
    virtual WindowHandle window_at(std::int32_t x, std::int32_t y) = 0;
    // The top-level window holding `window` (GetAncestor GA_ROOT; on X11 the one with WM_STATE).
    virtual WindowHandle top_level(WindowHandle window) = 0;
    // The desktop rectangle `window` itself covers (without a frame), when it is on screen;
    // none where the desktop does not tell.
    virtual std::optional<core::Rect> window_rect(WindowHandle window) {
        (void)window;
        return std::nullopt;
    }
    // Asks the desktop to activate the top-level window.
    virtual void bring_to_front(WindowHandle window) = 0;
    // Lets go of every key or button an injection still holds down.
    virtual void release_held() = 0;
    // Where the pointer rests while the scrolling capture scrolls the window under `area` (a
    // desktop rectangle): its centre, unless the desktop draws the pointer into screen copies.
    virtual std::pair<std::int32_t, std::int32_t> scroll_point(const core::Rect& area) {
        return {static_cast<std::int32_t>(area.x + std::int64_t{area.width} / 2),
                static_cast<std::int32_t>(area.y + std::int64_t{area.height} / 2)};
    }
    // Why the scrolling capture cannot drive this desktop, for the user; nullopt when it can.
    virtual std::optional<std::string> cannot_scroll() { return std::nullopt; }
    // The active window's rectangle on the desktop: with the window manager's frame, or its
    // client area alone.
    virtual std::expected<core::Rect, std::string> active_window(bool with_frame) {
        (void)with_frame;
        return std::unexpected("the active window cannot be found on this desktop");
    }
};

enum class OpenAs { Folder, TextFile };

// A notification that takes the place of the last one shown under the same tag.
struct Notification {
    std::string tag{};  // notifications with the same tag replace one another
    std::string summary{};
    std::string body{};
    std::chrono::milliseconds expire{-1};  // negative: the notification server's default
    // Set: the notification offers "Open folder", which opens this folder.
    std::string open_folder{};
};

// Clipboard, well-known folders and handing a path to the desktop.
class Desktop {
public:
    virtual ~Desktop() = default;

    // Puts `image` on the clipboard; `png` holds the same image already encoded (may be null).
    // Blocks until the clipboard owns it; callable from any thread.
    virtual std::expected<void, std::string> set_clipboard_image(const core::RgbaImage& image,
                                                                 core::SharedBytes png) = 0;
    // True where the desktop hands the clipboard only to the program whose window has the
    // keyboard (KWin, Mutter): a copy from the overlay is made before the overlay goes.
    virtual bool clipboard_needs_focus() { return false; }
    virtual std::optional<std::string> pictures_folder() = 0;
    virtual std::optional<std::string> profile_folder() = 0;
    // Per-user application data; empty when unknown.
    virtual std::optional<std::string> local_app_data_folder() = 0;
    virtual std::string temp_folder() = 0;
    // Starts the desktop's program for `path` without waiting; failures are silent.
    virtual void open_path(const std::string& path, OpenAs kind) = 0;
    // Where files handed to other programs live while the program runs (see
    // private_file.hpp): a folder of its own in the user's runtime or cache folder, made on
    // use. Empty when there is none.
    virtual std::optional<std::string> handoff_folder() { return std::nullopt; }
    // Hands a file to the desktop's default program for its type without waiting; an error
    // when that program cannot be started.
    virtual std::expected<void, std::string> open_file(const std::string&) {
        return std::unexpected("opening files with other programs is not supported here");
    }
    // Puts plain UTF-8 text on the clipboard; blocks until the clipboard owns it; callable
    // from any thread.
    virtual std::expected<void, std::string> set_clipboard_text(const std::string&) {
        return std::unexpected("copying text is not supported here");
    }
    // A desktop notification; failures are silent.
    virtual void notify(const std::string& summary, const std::string& body) = 0;
    // Like notify(), replacing the last notification with the same tag where the desktop can.
    virtual void notify_replacing(const Notification& note) { notify(note.summary, note.body); }
    // Whether the program starts with the user's desktop session, and changing that.
    virtual bool starts_with_desktop() { return false; }
    virtual std::expected<void, std::string> set_start_with_desktop(bool) {
        return std::unexpected("starting with the desktop is not supported here");
    }
    // The settings file's path; empty where there is none.
    virtual std::string settings_path() { return {}; }
    // What the settings file holds; nullopt when there is no such file.
    virtual std::expected<std::optional<core::SettingsFile>, std::string> read_settings() {
        return std::nullopt;
    }
    // Writes these values into the settings file, replacing it whole at once; every other
    // group, key and comment in it stays.
    virtual std::expected<void, std::string> write_settings(
        const std::vector<core::SettingsEntry>&) {
        return std::unexpected("settings cannot be kept here");
    }
    // `changed` runs on the main thread whenever the settings file may have changed on disk.
    virtual void watch_settings(std::function<void()> changed) { (void)changed; }
};

// Text recognition: the text an image shows, lines in reading order. Slow (about a second for
// a screenful): call it from a background task. Safe to call from any thread.
class TextReader {
public:
    virtual ~TextReader() = default;
    virtual std::expected<std::string, std::string> read_text(const core::RgbaImage& image) = 0;
};

class Clock {
public:
    virtual ~Clock() = default;
    virtual std::chrono::steady_clock::time_point now() = 0;
    virtual void sleep_for(std::chrono::milliseconds duration) = 0;
};

// One backend's set of services, owned by whoever chose the backend.
struct Platform {
    Screen& screen;
    Input& input;
    Desktop& desktop;
    Clock& clock;
    // Null where no recogniser is installed.
    TextReader* text = nullptr;
};

// Geometry as read by the four queries, in the order x, y, width, height; first error wins.
std::expected<core::Rect, CaptureError> monitor_geometry(Screen& screen, MonitorHandle monitor);

// The whole monitor, or `area` of it after the region check.
std::expected<core::RgbaImage, CaptureError> grab_monitor(Screen& screen, MonitorHandle monitor,
                                                          const core::Area& area = {});

// The whole monitor at `geometry` (as just read) as a frame, after the region check.
std::expected<core::BgrxFrame, CaptureError> grab_monitor_frame(Screen& screen,
                                                                const core::Rect& geometry,
                                                                core::BufferPool& pool);

}  // namespace glimra::platform
