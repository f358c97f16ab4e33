// SPDX-License-Identifier: MIT
#pragma once
// Small owners for the Win32 resources the backend acquires, each released on every path.
#include <windows.h>
// CoTaskMemFree
#include <objbase.h>

#include <memory>
#include <type_traits>
#include <utility>

namespace glimra::platform::win32 {

struct DcDeleter {
    void operator()(HDC dc) const { DeleteDC(dc); }
};
// A device context from CreateDCW or CreateCompatibleDC.
using OwnedDc = std::unique_ptr<std::remove_pointer_t<HDC>, DcDeleter>;

struct GdiObjectDeleter {
    void operator()(HGDIOBJ object) const { DeleteObject(object); }
};
using OwnedBitmap = std::unique_ptr<std::remove_pointer_t<HBITMAP>, GdiObjectDeleter>;

struct LibraryDeleter {
    // A failure to unload is of no consequence to the caller.
    void operator()(HMODULE module) const { FreeLibrary(module); }
};
using OwnedLibrary = std::unique_ptr<std::remove_pointer_t<HMODULE>, LibraryDeleter>;

struct HandleDeleter {
    void operator()(HANDLE handle) const { CloseHandle(handle); }
};
using OwnedHandle = std::unique_ptr<void, HandleDeleter>;

struct GlobalDeleter {
    void operator()(HGLOBAL memory) const { GlobalFree(memory); }
};
// Global memory until the clipboard takes it over (then release()d).
using OwnedGlobal = std::unique_ptr<void, GlobalDeleter>;

struct WindowDeleter {
    void operator()(HWND window) const { DestroyWindow(window); }
};
using OwnedWindow = std::unique_ptr<std::remove_pointer_t<HWND>, WindowDeleter>;

// A window's device context from GetWindowDC, released against that window.
class WindowDc {
public:
    explicit WindowDc(HWND window) : m_window(window), m_dc(GetWindowDC(window)) {}
    ~WindowDc() {
        if (m_dc) {
            ReleaseDC(m_window, m_dc);
        }
    }
    WindowDc(const WindowDc&) = delete;
    WindowDc& operator=(const WindowDc&) = delete;
    [[nodiscard]] HDC get() const { return m_dc; }

private:
    HWND m_window;
    HDC m_dc;
};

// An object selected into a device context; the previous one is selected back on leaving, so
// that the object can then be deleted (a selected bitmap cannot be).
class Selection {
public:
    Selection(HDC dc, HGDIOBJ object) : m_dc(dc), m_previous(SelectObject(dc, object)) {}
    ~Selection() {
        if (m_previous && m_previous != HGDI_ERROR) {
            SelectObject(m_dc, m_previous);
        }
    }
    Selection(const Selection&) = delete;
    Selection& operator=(const Selection&) = delete;

private:
    HDC m_dc;
    HGDIOBJ m_previous;
};

// The clipboard, open for this thread until the owner leaves scope.
class OpenClipboardScope {
public:
    explicit OpenClipboardScope(HWND owner) : m_open(OpenClipboard(owner) != FALSE) {}
    ~OpenClipboardScope() {
        if (m_open) {
            CloseClipboard();
        }
    }
    OpenClipboardScope(const OpenClipboardScope&) = delete;
    OpenClipboardScope& operator=(const OpenClipboardScope&) = delete;
    [[nodiscard]] bool is_open() const { return m_open; }

private:
    bool m_open;
};

// A string the shell allocated for us; freed with CoTaskMemFree whether the call succeeded or not.
class CoTaskString {
public:
    CoTaskString() = default;
    ~CoTaskString() { CoTaskMemFree(m_text); }
    CoTaskString(const CoTaskString&) = delete;
    CoTaskString& operator=(const CoTaskString&) = delete;
    PWSTR* out() { return &m_text; }
    [[nodiscard]] PCWSTR get() const { return m_text; }

private:
    PWSTR m_text = nullptr;
};

}  // namespace glimra::platform::win32
