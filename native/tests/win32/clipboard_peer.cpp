// SPDX-License-Identifier: MIT
// Another program on the same clipboard, for the backend's tests:
//   clipboard_peer dump FOLDER      writes the clipboard's CF_DIB to FOLDER\dib and its "PNG"
//                                   format to FOLDER\png; exit 0 when both were there
//   clipboard_peer hold READY DONE  opens the clipboard, signals the event READY and keeps the
//                                   clipboard open until the event DONE is signalled
//   clipboard_peer scale            exits with the bits of the float scale of the monitor at
//                                   (0, 0), as a program started now sees it
#include <windows.h>

#include <bit>
#include <cstdio>
#include <string>

#include "platform/win32/win32_screen.hpp"

namespace {

bool write_format(UINT format, const std::wstring& path) {
    HANDLE data = GetClipboardData(format);
    if (!data) {
        return false;
    }
    const void* bytes = GlobalLock(data);
    const SIZE_T size = GlobalSize(data);
    FILE* file = _wfopen(path.c_str(), L"wb");
    bool written = false;
    if (file && bytes) {
        written = std::fwrite(bytes, 1, size, file) == size;
    }
    if (file) {
        written = std::fclose(file) == 0 && written;
    }
    GlobalUnlock(data);
    return written;
}

int dump(const std::wstring& folder) {
    if (!OpenClipboard(nullptr)) {
        return 3;
    }
    const bool dib = write_format(CF_DIB, folder + L"\\dib");
    const bool png = write_format(RegisterClipboardFormatW(L"PNG"), folder + L"\\png");
    CloseClipboard();
    return dib && png ? 0 : 4;
}

int hold(const wchar_t* ready, const wchar_t* done) {
    HANDLE ready_event = OpenEventW(EVENT_MODIFY_STATE, FALSE, ready);
    HANDLE done_event = OpenEventW(SYNCHRONIZE, FALSE, done);
    if (!ready_event || !done_event || !OpenClipboard(nullptr)) {
        return 3;
    }
    SetEvent(ready_event);
    WaitForSingleObject(done_event, INFINITE);
    CloseClipboard();
    return 0;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc == 3 && std::wstring(argv[1]) == L"dump") {
        return dump(argv[2]);
    }
    if (argc == 2 && std::wstring(argv[1]) == L"scale") {
        glimra::platform::win32::Win32Screen screen;
        auto monitor = screen.monitor_at(0, 0);
        return monitor ? std::bit_cast<int>(screen.monitor_scale(*monitor)) : 1;
    }
    if (argc == 4 && std::wstring(argv[1]) == L"hold") {
        return hold(argv[2], argv[3]);
    }
    return 2;
}
