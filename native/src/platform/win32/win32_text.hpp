// SPDX-License-Identifier: MIT
#pragma once
// UTF-8 <-> UTF-16 at the Win32 seam, and the system's message texts for error codes.
#include <windows.h>

#include <optional>
#include <string>
#include <string_view>

#include "core/capture_error.hpp"

namespace glimra::platform::win32 {

// Strict: an unpaired surrogate gives nullopt.
std::optional<std::string> to_utf8(std::wstring_view text);
// Ill-formed UTF-8 becomes U+FFFD.
std::wstring to_wide(std::string_view text);

// The system's message for a Win32 error code, without the trailing line break.
std::string system_message(DWORD code);

// The capture error for GetLastError(): its HRESULT and the system's message.
core::CaptureError last_error();

}  // namespace glimra::platform::win32
