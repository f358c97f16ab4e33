// SPDX-License-Identifier: MIT
#include <span>

#include "core/pixel_format.hpp"
#include "core/region.hpp"
#include "platform/win32/win32_handles.hpp"
#include "platform/win32/win32_screen.hpp"
#include "platform/win32/win32_text.hpp"

namespace glimra::platform::win32 {

namespace {

// 32-bit top-down rows: the first row in memory is the top of the screen.
BITMAPINFO top_down_header(std::uint32_t width, std::uint32_t height, std::size_t bytes) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = 40;
    info.bmiHeader.biWidth = static_cast<LONG>(width);
    // The minus sign is what makes the rows top-down: 1080 rows are written as -1080.
    info.bmiHeader.biHeight = -static_cast<LONG>(height);
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    info.bmiHeader.biSizeImage = static_cast<DWORD>(bytes);
    return info;
}

}  // namespace

// Gives 0 when the registry value cannot be read; the caller passes that on to the alpha rule like
// any other number.
std::uint32_t windows_build_number() {
    std::u16string buffer(2048, u'\0');
    // The size is announced in bytes, as the registry counts it: 2048 bytes of the buffer.
    DWORD size = 2048;
    const LSTATUS status =
        RegGetValueW(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion",
                     L"CurrentBuildNumber", RRF_RT_REG_SZ, nullptr, buffer.data(), &size);
    if (status != ERROR_SUCCESS) {
        return 0;
    }
    // On return `size` is the number of bytes stored, terminator included: a five-digit build
    // gives 12 bytes, so 6 characters are kept, the last being the zero.
    buffer.resize(std::min<std::size_t>(size / sizeof(char16_t), buffer.size()));
    return core::parse_build_number(buffer);
}

std::expected<core::RgbaImage, CaptureError> Win32Screen::grab_desktop(std::int32_t x,
                                                                       std::int32_t y,
                                                                       std::uint32_t width,
                                                                       std::uint32_t height) {
    // Settles the size before any GDI object is made; an unacceptable one ends the call here.
    const auto bytes = core::grab_byte_count(width, height);
    if (!bytes) {
        return std::unexpected(bytes.error());
    }
    const HWND desktop = GetDesktopWindow();
    const WindowDc screen(desktop);
    if (!screen.get()) {
        return std::unexpected(last_error());
    }
    // The owners are declared in the order they depend on each other, so the bitmap goes first,
    // then this context, then the screen's.
    const OwnedDc memory(CreateCompatibleDC(screen.get()));
    if (!memory) {
        return std::unexpected(last_error());
    }
    // Made compatible with the screen, not with `memory`: a new memory context holds a one-pixel
    // monochrome bitmap, and a bitmap matched to it would have no colour.
    const OwnedBitmap bitmap(
        CreateCompatibleBitmap(screen.get(), static_cast<int>(width), static_cast<int>(height)));
    if (!bitmap) {
        return std::unexpected(last_error());
    }
    {
        // The inner scope ends the selection before GetDIBits, which requires that the bitmap is
        // not selected into a device context. On the error path last_error() is evaluated before
        // the old bitmap is selected back.
        const Selection selected(memory.get(), bitmap.get());
        if (!BitBlt(memory.get(), 0, 0, static_cast<int>(width), static_cast<int>(height),
                    screen.get(), x, y, SRCCOPY)) {
            return std::unexpected(last_error());
        }
    }
    // Describes the wanted result, not the bitmap: GetDIBits converts to 32 bits per pixel
    // whatever the screen's depth.
    BITMAPINFO info = top_down_header(width, height, *bytes);
    std::vector<std::uint8_t> pixels(*bytes, 0);
    // The result is the number of rows copied, so 0 means failure.
    if (GetDIBits(memory.get(), bitmap.get(), 0, height, pixels.data(), &info, DIB_RGB_COLORS) ==
        0) {
        return std::unexpected(CaptureError::message("Get RGBA data failed"));
    }
    // Works in place on the buffer, which is then moved into the image. What becomes of the alpha
    // byte depends on the Windows build.
    core::bgra_to_rgba(pixels, core::alpha_rule_for_build(windows_build_number()));
    core::RgbaImage image{width, height, std::move(pixels)};
    if (!image.valid()) {
        return std::unexpected(
            CaptureError::message("The RGBA image could not be built from the pixel buffer"));
    }
    return image;
}

}  // namespace glimra::platform::win32
