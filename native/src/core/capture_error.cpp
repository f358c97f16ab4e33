// SPDX-License-Identifier: MIT
#include "core/capture_error.hpp"

#include <cstdio>

namespace glimra::core {

// Words an error by its kind; an Os error with the text "Denied" and code -2147024891 reads
// "Denied (0x80070005)", and the bare code when the system gave no text.
std::string CaptureError::display() const {
    switch (m_kind) {
        case Kind::Message:
            return m_text;
        case Kind::InvalidRegion:
            return "Invalid capture region: " + m_text;
        case Kind::Os: {
            char code[16];
            std::snprintf(code, sizeof code, "0x%08X", static_cast<unsigned>(m_code));
            return m_text.empty() ? std::string(code) : m_text + " (" + code + ")";
        }
    }
    return m_text;
}

std::int32_t hresult_from_win32(std::uint32_t code) {
    // Code 5 gives 0x80070005, which is negative once signed.
    return static_cast<std::int32_t>(0x80070000u | (code & 0xFFFFu));
}

}  // namespace glimra::core
