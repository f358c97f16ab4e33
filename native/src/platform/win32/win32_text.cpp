// SPDX-License-Identifier: MIT
#include "platform/win32/win32_text.hpp"

#include <climits>

namespace glimra::platform::win32 {

std::optional<std::string> to_utf8(std::wstring_view text) {
    if (text.empty()) {
        return std::string();
    }
    // The API takes its length as an int, so a longer text would be cut or turn negative in the
    // cast.
    if (text.size() > INT_MAX) {
        return std::nullopt;
    }
    const int wide = static_cast<int>(text.size());
    // The first call only measures. WC_ERR_INVALID_CHARS makes it return 0 for an unpaired
    // surrogate, which becomes nullopt below.
    const int size = WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, text.data(), wide, nullptr,
                                         0, nullptr, nullptr);
    if (size <= 0) {
        return std::nullopt;
    }
    std::string out(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, text.data(), wide, out.data(), size, nullptr,
                        nullptr);
    return out;
}

// Has no error result: empty input, input beyond INT_MAX and a failed conversion all give an empty
// string, so callers cannot tell them apart.
std::wstring to_wide(std::string_view text) {
    if (text.empty() || text.size() > INT_MAX) {
        return {};
    }
    const int narrow = static_cast<int>(text.size());
    const int size = MultiByteToWideChar(CP_UTF8, 0, text.data(), narrow, nullptr, 0);
    if (size <= 0) {
        return {};
    }
    std::wstring out(static_cast<std::size_t>(size), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), narrow, out.data(), size);
    return out;
}

std::string system_message(DWORD code) {
    wchar_t buffer[512];
    // IGNORE_INSERTS leaves placeholders such as %1 in the text, as no arguments are passed for
    // them. A code without a message gives length 0 and so an empty string.
    const DWORD length =
        FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0,
                       buffer, static_cast<DWORD>(std::size(buffer)), nullptr);
    std::wstring_view text(buffer, length);
    while (!text.empty() && (text.back() == L'\n' || text.back() == L'\r' || text.back() == L' ')) {
        text.remove_suffix(1);
    }
    return to_utf8(text).value_or(std::string());
}

core::CaptureError last_error() {
    // Read before anything else, because system_message makes Win32 calls that may replace it.
    const DWORD code = GetLastError();
    return core::CaptureError::os(core::hresult_from_win32(code), system_message(code));
}

}  // namespace glimra::platform::win32
