// SPDX-License-Identifier: MIT
#include <shlobj.h>

#include "platform/win32/win32_desktop.hpp"
#include "platform/win32/win32_handles.hpp"
#include "platform/win32/win32_text.hpp"

namespace glimra::platform::win32 {

namespace {

// A known folder as UTF-8; nullopt when the shell has none or its path is not valid UTF-16.
std::optional<std::string> known_folder(REFKNOWNFOLDERID id) {
    CoTaskString path;
    if (FAILED(SHGetKnownFolderPath(id, 0, nullptr, path.out())) || !path.get()) {
        return std::nullopt;
    }
    return to_utf8(path.get());
}

}  // namespace

std::optional<std::string> Win32Desktop::pictures_folder() {
    return known_folder(FOLDERID_Pictures);
}

std::optional<std::string> Win32Desktop::profile_folder() {
    return known_folder(FOLDERID_Profile);
}

std::optional<std::string> Win32Desktop::local_app_data_folder() {
    return known_folder(FOLDERID_LocalAppData);
}

std::string Win32Desktop::temp_folder() {
    wchar_t buffer[MAX_PATH + 1];
    const DWORD length = GetTempPathW(static_cast<DWORD>(std::size(buffer)), buffer);
    if (length == 0 || length > MAX_PATH) {
        return ".";
    }
    return to_utf8(std::wstring_view(buffer, length)).value_or(".");
}

}  // namespace glimra::platform::win32
