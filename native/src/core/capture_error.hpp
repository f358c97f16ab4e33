// SPDX-License-Identifier: MIT
#pragma once
// The error value of the monitor and grab routines.
#include <cstdint>
#include <string>

namespace glimra::core {

class CaptureError {
public:
    enum class Kind { Message, Os, InvalidRegion };

    static CaptureError message(std::string text) { return {Kind::Message, std::move(text), 0}; }
    // `system_text` is the operating system's own message for `hresult`, looked up by the backend.
    static CaptureError os(std::int32_t hresult, std::string system_text) {
        return {Kind::Os, std::move(system_text), hresult};
    }
    static CaptureError invalid_region(std::string text) {
        return {Kind::InvalidRegion, std::move(text), 0};
    }

    [[nodiscard]] Kind kind() const { return m_kind; }
    [[nodiscard]] std::int32_t code() const { return m_code; }
    [[nodiscard]] const std::string& text() const { return m_text; }
    // What callers print or return.
    [[nodiscard]] std::string display() const;

private:
    CaptureError(Kind kind, std::string text, std::int32_t code)
        : m_kind(kind), m_text(std::move(text)), m_code(code) {}

    Kind m_kind;
    std::string m_text;
    std::int32_t m_code;
};

// HRESULT_FROM_WIN32: a Win32 error code c becomes 0x80070000 | (c & 0xFFFF).
std::int32_t hresult_from_win32(std::uint32_t code);

}  // namespace glimra::core
