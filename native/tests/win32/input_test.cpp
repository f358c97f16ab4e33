// SPDX-License-Identifier: MIT
// Injected and posted input against a small Win32 window of the test's own: Wine delivers
// injected and posted input to Wine windows only.
#include <gtest/gtest.h>

#include <algorithm>
#include <condition_variable>
#include <fstream>
#include <functional>
#include <mutex>
#include <sstream>
#include <thread>

#include "app/capture_flow.hpp"
#include "app/run.hpp"
#include "app/scroll_log.hpp"
#include "core/png.hpp"
#include "platform/win32/win32_input.hpp"
#include "platform/win32/win32_platform.hpp"
#include "platform/win32/win32_text.hpp"
#include "scroll_page_content.hpp"
#include "shell/headless/headless_shell.hpp"

namespace glimra::platform::win32 {
namespace {

using namespace std::chrono_literals;

// A window message, or (hooked) an input event as the low-level hooks saw it before the queue:
// there wparam is mouseData or the virtual key, lparam the desktop point, extra dwExtraInfo.
struct Seen {
    UINT message = 0;
    HWND window = nullptr;
    WPARAM wparam = 0;
    LPARAM lparam = 0;
    LPARAM extra = 0;  // GetMessageExtraInfo for a window message
    bool hooked = false;
    bool injected = false;
};

using glimra::apptest::scroll_page_content;

// A top-level window with a child pane filling it, on a thread of its own with a message loop.
// The pane shows a tall page, scrolled by 40 rows per wheel notch or arrow key and held within
// the page; everything that arrives is recorded.
class ScrollTarget {
public:
    static constexpr RECT rect{200, 150, 500, 350};
    static constexpr LONG width = rect.right - rect.left;
    static constexpr LONG height = rect.bottom - rect.top;
    static constexpr LONG page_height = 1200;

    ScrollTarget() : m_page(scroll_page_content(width, page_height)), m_bgra(m_page.pixels) {
        for (std::size_t i = 0; i < m_bgra.size(); i += 4) {
            std::swap(m_bgra[i], m_bgra[i + 2]);
        }
        m_thread = std::thread([this] { run(); });
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [&] { return m_ready; });
    }
    ~ScrollTarget() {
        PostMessageW(m_top, WM_CLOSE, 0, 0);
        m_thread.join();
    }

    HWND top() const { return m_top; }
    HWND pane() const { return m_pane; }
    POINT centre() const { return {(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2}; }

    // Where the messages from now on begin.
    std::size_t mark() {
        const std::lock_guard lock(m_mutex);
        return m_seen.size();
    }
    // Waits (bounded, as a failure guard only) for a message from `from` on that `match` accepts.
    std::optional<Seen> wait_for(std::size_t from, std::function<bool(const Seen&)> match) {
        std::unique_lock lock(m_mutex);
        std::optional<Seen> found;
        m_changed.wait_for(lock, 20s, [&] {
            for (std::size_t i = from; i < m_seen.size(); ++i) {
                if (match(m_seen[i])) {
                    found = m_seen[i];
                    return true;
                }
            }
            return false;
        });
        return found;
    }
    // Waits (bounded likewise) until one of the target's windows has the keyboard focus.
    bool wait_focused() {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, 20s, [&] { return m_focused; });
    }
    int offset() {
        const std::lock_guard lock(m_mutex);
        return m_offset;
    }
    const core::RgbaImage& page() const { return m_page; }

private:
    // The hooks run on the target's thread, which has this one target.
    static thread_local ScrollTarget* hooked_target;

    static LRESULT CALLBACK mouse_hook(int code, WPARAM wparam, LPARAM lparam) {
        if (code == HC_ACTION) {
            const auto& event = *reinterpret_cast<MSLLHOOKSTRUCT*>(lparam);
            hooked_target->record({static_cast<UINT>(wparam), nullptr, event.mouseData,
                                   MAKELPARAM(event.pt.x, event.pt.y),
                                   static_cast<LPARAM>(event.dwExtraInfo), true,
                                   (event.flags & LLMHF_INJECTED) != 0});
        }
        return CallNextHookEx(nullptr, code, wparam, lparam);
    }

    static LRESULT CALLBACK key_hook(int code, WPARAM wparam, LPARAM lparam) {
        if (code == HC_ACTION) {
            const auto& event = *reinterpret_cast<KBDLLHOOKSTRUCT*>(lparam);
            hooked_target->record({static_cast<UINT>(wparam), nullptr, event.vkCode, 0,
                                   static_cast<LPARAM>(event.dwExtraInfo), true,
                                   (event.flags & LLKHF_INJECTED) != 0});
        }
        return CallNextHookEx(nullptr, code, wparam, lparam);
    }

    static LRESULT CALLBACK procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
        auto* self = reinterpret_cast<ScrollTarget*>(GetWindowLongPtrW(window, GWLP_USERDATA));
        if (message == WM_NCCREATE) {
            self = static_cast<ScrollTarget*>(
                reinterpret_cast<CREATESTRUCTW*>(lparam)->lpCreateParams);
            SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
        }
        if (self &&
            (message == WM_MOUSEWHEEL || message == WM_KEYDOWN || message == WM_KEYUP ||
             message == WM_MOUSEMOVE || message == WM_SETFOCUS || message == WM_KILLFOCUS)) {
            self->record({message, window, wparam, lparam, GetMessageExtraInfo()});
            if (message == WM_MOUSEWHEEL || message == WM_KEYDOWN) {
                return 0;
            }
        }
        if (message == WM_PAINT && self && window == self->m_pane) {
            self->paint();
            return 0;
        }
        if (message == WM_DESTROY && self && window == self->m_top) {
            PostQuitMessage(0);
        }
        return DefWindowProcW(window, message, wparam, lparam);
    }

    void record(const Seen& seen) {
        const std::lock_guard lock(m_mutex);
        if (seen.hooked) {
            m_seen.push_back(seen);
            m_changed.notify_all();
            return;
        }
        const int before = m_offset;
        if (seen.message == WM_MOUSEWHEEL) {
            m_offset -= GET_WHEEL_DELTA_WPARAM(seen.wparam) / WHEEL_DELTA * 40;
        } else if (seen.message == WM_KEYDOWN && (seen.wparam == VK_DOWN || seen.wparam == VK_UP)) {
            m_offset += seen.wparam == VK_DOWN ? 40 : -40;
        }
        m_offset = std::clamp(m_offset, 0, int{page_height - height});
        if (m_offset != before) {
            InvalidateRect(m_pane, nullptr, FALSE);
        }
        if (seen.message == WM_SETFOCUS || seen.message == WM_KILLFOCUS) {
            m_focused = seen.message == WM_SETFOCUS;
        }
        m_seen.push_back(seen);
        m_changed.notify_all();
    }

    // The page's rows from the offset on, top-down.
    void paint() {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(m_pane, &ps);
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof info.bmiHeader;
        info.bmiHeader.biWidth = width;
        info.bmiHeader.biHeight = -height;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;
        const std::size_t first = std::size_t{static_cast<std::size_t>(offset())} * width * 4;
        SetDIBitsToDevice(dc, 0, 0, width, height, 0, 0, 0, height, &m_bgra[first], &info,
                          DIB_RGB_COLORS);
        EndPaint(m_pane, &ps);
    }

    void run() {
        WNDCLASSW window_class{};
        window_class.lpfnWndProc = procedure;
        window_class.hInstance = GetModuleHandleW(nullptr);
        window_class.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
        window_class.lpszClassName = L"GlimraScrollTarget";
        RegisterClassW(&window_class);
        m_top =
            CreateWindowExW(WS_EX_TOPMOST, window_class.lpszClassName, L"scroll target",
                            WS_POPUP | WS_VISIBLE, rect.left, rect.top, rect.right - rect.left,
                            rect.bottom - rect.top, nullptr, nullptr, window_class.hInstance, this);
        m_pane = CreateWindowExW(0, window_class.lpszClassName, L"pane", WS_CHILD | WS_VISIBLE, 0,
                                 0, rect.right - rect.left, rect.bottom - rect.top, m_top, nullptr,
                                 window_class.hInstance, this);
        UpdateWindow(m_top);
        hooked_target = this;
        HHOOK mouse = SetWindowsHookExW(WH_MOUSE_LL, mouse_hook, window_class.hInstance, 0);
        HHOOK keys = SetWindowsHookExW(WH_KEYBOARD_LL, key_hook, window_class.hInstance, 0);
        {
            const std::lock_guard lock(m_mutex);
            m_ready = true;
        }
        m_changed.notify_all();
        MSG message;
        while (GetMessageW(&message, nullptr, 0, 0) > 0) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
        UnhookWindowsHookEx(mouse);
        UnhookWindowsHookEx(keys);
    }

    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_ready = false;
    std::vector<Seen> m_seen;
    bool m_focused = false;
    int m_offset = 0;
    const core::RgbaImage m_page;
    std::vector<std::uint8_t> m_bgra;
    HWND m_top = nullptr;
    HWND m_pane = nullptr;
    std::thread m_thread;
};

thread_local ScrollTarget* ScrollTarget::hooked_target = nullptr;

std::filesystem::path fs_path(const std::string& utf8) {
    return std::filesystem::path(to_wide(utf8));
}

// Whether a pointer message is at the desktop point (x, y) of the target's client area.
bool at(const Seen& seen, LONG x, LONG y) {
    return static_cast<short>(LOWORD(seen.lparam)) == x - ScrollTarget::rect.left &&
           static_cast<short>(HIWORD(seen.lparam)) == y - ScrollTarget::rect.top;
}

TEST(Win32InputTest, WheelWordsAndAbsoluteCoordinatesArePacked) {
    const struct {
        std::int32_t notches;
        WORD high;
    } deltas[] = {{1, 0xFF88}, {2, 0xFF10}, {-1, 120}, {0, 0}, {300, 0x8000}, {-300, 0x7FFF}};
    for (const auto& d : deltas) {
        EXPECT_EQ(HIWORD(wheel_wparam(d.notches)), d.high) << d.notches;
        EXPECT_EQ(LOWORD(wheel_wparam(d.notches)), 0) << d.notches;
    }
    EXPECT_EQ(LOWORD(wheel_lparam(350, 250)), 350);
    EXPECT_EQ(HIWORD(wheel_lparam(350, 250)), 250);
    // Negative and large points are truncated to their low 16 bits.
    EXPECT_EQ(LOWORD(wheel_lparam(-1, 70000)), 0xFFFF);
    EXPECT_EQ(HIWORD(wheel_lparam(-1, 70000)), 70000 & 0xFFFF);

    for (std::int32_t size : {1024, 1920, 2560, 3840}) {
        for (std::int32_t pixel : {0, 1, size / 3, size - 1}) {
            const auto n = normalized_coordinate(pixel, 0, size);
            EXPECT_EQ(std::int64_t{n} * size / 65536, pixel) << pixel << " of " << size;
        }
    }
    EXPECT_EQ(normalized_coordinate(-1920, -1920, 3840), 0);
}

TEST(Win32InputTest, TheThreeScrollMethodsMoveTheWindowAndInjectedInputCarriesTheMarker) {
    Win32Platform platform;
    Input& input = platform.services().input;
    ScrollTarget target;
    const POINT c = target.centre();

    const WindowHandle child = input.window_at(c.x, c.y);
    EXPECT_EQ(to_hwnd(child), target.pane());
    EXPECT_EQ(to_hwnd(input.top_level(child)), target.top());
    EXPECT_FALSE(input.top_level(WindowHandle{}));

    // The move that placing the cursor makes, taken before anything is injected.
    auto from = target.mark();
    input.set_cursor(c.x, c.y);
    EXPECT_EQ(input.cursor_position().value(), (std::pair<double, double>(c.x, c.y)));
    ASSERT_TRUE(target.wait_for(
        from, [&](const Seen& s) { return s.message == WM_MOUSEMOVE && at(s, c.x, c.y); }));
    input.bring_to_front(input.top_level(child));
    ASSERT_TRUE(target.wait_focused());
    EXPECT_EQ(GetForegroundWindow(), target.top());

    const auto is_wheel = [](const Seen& s) { return !s.hooked && s.message == WM_MOUSEWHEEL; };
    // Wheel: an injected absolute move to the point, then the injected wheel.
    from = target.mark();
    input.move_pointer(c.x + 3, c.y + 4);
    // Wine merges queued pointer moves, and the X pointer's own echoes of earlier moves can take
    // an injected one's place in the window's queue; so the move and its marker are read where
    // each injected event is seen on its own: in the low-level hook.
    auto moved = target.wait_for(
        from, [&](const Seen& s) { return s.hooked && s.message == WM_MOUSEMOVE && s.injected; });
    ASSERT_TRUE(moved);
    EXPECT_EQ(moved->extra, static_cast<LPARAM>(injected_marker));
    EXPECT_EQ(moved->lparam, MAKELPARAM(c.x + 3, c.y + 4));
    for (const auto& [notches, delta, offset] :
         {std::tuple{2, -240, 80}, std::tuple{-1, 120, 40}}) {
        from = target.mark();
        input.wheel(notches);
        auto wheeled = target.wait_for(from, is_wheel);
        auto hooked = target.wait_for(
            from, [](const Seen& s) { return s.hooked && s.message == WM_MOUSEWHEEL; });
        ASSERT_TRUE(wheeled && hooked);
        EXPECT_EQ(GET_WHEEL_DELTA_WPARAM(wheeled->wparam), delta);
        EXPECT_EQ(wheeled->extra, static_cast<LPARAM>(injected_marker));
        EXPECT_TRUE(hooked->injected);
        EXPECT_EQ(hooked->extra, static_cast<LPARAM>(injected_marker));
        EXPECT_EQ(target.offset(), offset);
    }

    // PostedWheel: straight to the child window, with the point in lParam.
    from = target.mark();
    input.post_wheel(child, c.x, c.y, 3);
    auto posted = target.wait_for(from, is_wheel);
    ASSERT_TRUE(posted);
    EXPECT_EQ(posted->window, target.pane());
    EXPECT_EQ(posted->wparam, wheel_wparam(3));
    EXPECT_EQ(posted->lparam, wheel_lparam(c.x, c.y));
    EXPECT_EQ(target.offset(), 160);

    // Keys: to the focused window, press and release, each marked.
    for (const auto& [key, vk, offset] :
         {std::tuple{ArrowKey::Down, VK_DOWN, 200}, std::tuple{ArrowKey::Up, VK_UP, 160}}) {
        from = target.mark();
        input.click_key(key);
        auto down = target.wait_for(
            from, [](const Seen& s) { return !s.hooked && s.message == WM_KEYDOWN; });
        auto up =
            target.wait_for(from, [](const Seen& s) { return !s.hooked && s.message == WM_KEYUP; });
        auto hooked_up =
            target.wait_for(from, [](const Seen& s) { return s.hooked && s.message == WM_KEYUP; });
        ASSERT_TRUE(down && up && hooked_up);
        EXPECT_TRUE(hooked_up->injected);
        EXPECT_EQ(hooked_up->extra, static_cast<LPARAM>(injected_marker));
        EXPECT_EQ(down->wparam, static_cast<WPARAM>(vk));
        EXPECT_EQ(up->wparam, static_cast<WPARAM>(vk));
        EXPECT_EQ(down->extra, static_cast<LPARAM>(injected_marker));
        EXPECT_EQ(up->extra, static_cast<LPARAM>(injected_marker));
        EXPECT_EQ(target.offset(), offset);
    }
    input.release_held();
}

TEST(Win32InputTest, HeldModifiersAreSeen) {
    Win32Input input;
    EXPECT_FALSE(input.modifiers_held());
    for (const WORD vk : {VK_CONTROL, VK_SHIFT, VK_MENU, VK_LWIN, VK_RWIN}) {
        INPUT press{};
        press.type = INPUT_KEYBOARD;
        press.ki.wVk = vk;
        ASSERT_EQ(SendInput(1, &press, sizeof press), 1u);
        EXPECT_TRUE(input.modifiers_held()) << vk;
        press.ki.dwFlags = KEYEVENTF_KEYUP;
        ASSERT_EQ(SendInput(1, &press, sizeof press), 1u);
        EXPECT_FALSE(input.modifiers_held()) << vk;
    }
}

// The whole scrolling capture on the real desktop: the engine aims at the window, scrolls it
// with the injected wheel, grabs through GDI and stitches until the page stops moving.
TEST(Win32ScrollCaptureTest, AWindowScrolledByTheWheelIsStitchedToItsTruePixels) {
    Win32Platform platform;
    shell::headless::HeadlessShell shell;
    auto started = app::start(shell, platform.services());
    ASSERT_TRUE(started) << started.error();
    app::App& app = **started;
    ScrollTarget target;
    platform.services().input.set_cursor(10, 10);
    app::capture_flow(app);

    // As the overlay sends it: unsigned numbers.
    const auto u = [](LONG v) { return static_cast<std::uint32_t>(v); };
    const auto answer =
        shell.invoke("start_scroll_capture", core::Json{{"x", u(ScrollTarget::rect.left)},
                                                        {"y", u(ScrollTarget::rect.top)},
                                                        {"width", u(ScrollTarget::width)},
                                                        {"height", u(ScrollTarget::height)}});
    ASSERT_TRUE(answer) << answer.error();
    EXPECT_EQ(target.offset(), ScrollTarget::page_height - ScrollTarget::height);

    std::ifstream in(fs_path(app::scroll_log_path(platform.services().desktop)), std::ios::binary);
    std::stringstream log;
    log << in.rdbuf();
    const std::string text = log.str();
    EXPECT_NE(text.find("\nstep 0: Wheel x2 -> Rows(80)\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\npage stopped moving: reached the bottom\nresult 300x1200"),
              std::string::npos)
        << text;

    const auto bytes = app.state.scroll_result.get();
    ASSERT_TRUE(bytes);
    auto image = core::decode_png(*bytes);
    ASSERT_TRUE(image) << image.error();
    EXPECT_EQ(image->width, static_cast<std::uint32_t>(ScrollTarget::width));
    EXPECT_EQ(image->height, static_cast<std::uint32_t>(ScrollTarget::page_height));
    EXPECT_TRUE(image->pixels == target.page().pixels);
    shell.shut_down();
}

}  // namespace
}  // namespace glimra::platform::win32
