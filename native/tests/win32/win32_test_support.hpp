// SPDX-License-Identifier: MIT
#pragma once
// Helpers for the Win32 backend's tests under Wine: the known pattern on the X screen, starting
// helper programs and waiting for them.
#include <windows.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "core/image.hpp"

namespace glimra::win32_test {

// The pattern that native/tests/win32/show-pattern put on the X root window, as RGB bytes.
struct Pattern {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::vector<std::uint8_t> rgb;
};
// Read from $GLIMRA_PATTERN (a binary PPM); nullopt when the variable or file is missing.
std::optional<Pattern> load_pattern();

// Runs `command_line` to its end; its exit code, or nullopt when it could not start.
std::optional<DWORD> run_and_wait(std::wstring command_line);
// Starts `command_line` without waiting.
HANDLE start(std::wstring command_line);

// The folder of this test program, where its helper programs are built too.
std::filesystem::path program_folder();

}  // namespace glimra::win32_test
