// SPDX-License-Identifier: MIT
#include "win32_test_support.hpp"

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace glimra::win32_test {

// Gives the tests their reference pixels and the means to find and run helper programs, with
// failures to load or start returned as empty values for the test to report.
std::optional<Pattern> load_pattern() {
    const char* path = std::getenv("GLIMRA_PATTERN");
    if (!path) {
        return std::nullopt;
    }
    std::unique_ptr<std::FILE, decltype(&std::fclose)> file(std::fopen(path, "rb"), &std::fclose);
    if (!file) {
        return std::nullopt;
    }
    Pattern pattern;
    unsigned max = 0;
    // Exactly one byte is consumed after the maximum value. Skipping whitespace in the format
    // instead could swallow first pixel bytes that happen to look like spaces.
    if (std::fscanf(file.get(), "P6 %u %u %u", &pattern.width, &pattern.height, &max) != 3 ||
        max != 255 || std::fgetc(file.get()) == EOF) {
        return std::nullopt;
    }
    pattern.rgb.resize(std::size_t{pattern.width} * pattern.height * 3);
    if (std::fread(pattern.rgb.data(), 1, pattern.rgb.size(), file.get()) != pattern.rgb.size()) {
        return std::nullopt;
    }
    return pattern;
}

HANDLE start(std::wstring command_line) {
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION started{};
    // CreateProcessW may write to the command line buffer, which is why the string is taken by
    // value.
    if (!CreateProcessW(nullptr, command_line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &started)) {
        return nullptr;
    }
    // Only the process handle goes to the caller, who must close it.
    CloseHandle(started.hThread);
    return started.hProcess;
}

std::optional<DWORD> run_and_wait(std::wstring command_line) {
    HANDLE process = start(std::move(command_line));
    if (!process) {
        return std::nullopt;
    }
    // There is no time limit, so a helper that never exits blocks the test.
    WaitForSingleObject(process, INFINITE);
    DWORD code = 0;
    GetExitCodeProcess(process, &code);
    CloseHandle(process);
    return code;
}

std::filesystem::path program_folder() {
    wchar_t buffer[MAX_PATH];
    const DWORD length = GetModuleFileNameW(nullptr, buffer, MAX_PATH);
    return std::filesystem::path(std::wstring(buffer, length)).parent_path();
}

}  // namespace glimra::win32_test
