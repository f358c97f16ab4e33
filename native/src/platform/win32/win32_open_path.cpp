// SPDX-License-Identifier: MIT
#include "platform/win32/win32_desktop.hpp"
#include "platform/win32/win32_handles.hpp"
#include "platform/win32/win32_text.hpp"

namespace glimra::platform::win32 {

std::wstring command_line(std::wstring_view program, std::wstring_view argument) {
    std::wstring line(program);
    line += L" \"";
    // Backslashes are literal except before a quote, where they escape; so double the ones
    // that precede a quote or the closing quote, and escape the quote itself.
    std::size_t backslashes = 0;
    for (const wchar_t c : argument) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        if (c == L'"') {
            line.append(backslashes * 2 + 1, L'\\');
        } else {
            line.append(backslashes, L'\\');
        }
        backslashes = 0;
        line += c;
    }
    line.append(backslashes * 2, L'\\');
    line += L'"';
    return line;
}

void Win32Desktop::open_path(const std::string& path, OpenAs kind) {
    const wchar_t* program = kind == OpenAs::Folder ? L"explorer.exe" : L"notepad.exe";
    std::wstring line = command_line(program, to_wide(path));
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION started{};
    // Not waited for; the handles are only closed.
    if (CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                       &started)) {
        OwnedHandle process(started.hProcess);
        OwnedHandle thread(started.hThread);
    }
}

void Win32Desktop::notify(const std::string&, const std::string&) {}

}  // namespace glimra::platform::win32
