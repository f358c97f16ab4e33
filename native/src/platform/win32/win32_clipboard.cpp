// SPDX-License-Identifier: MIT
#include <cstring>

#include "core/png.hpp"
#include "platform/win32/win32_desktop.hpp"
#include "platform/win32/win32_handles.hpp"
#include "platform/win32/win32_text.hpp"

namespace glimra::platform::win32 {

namespace {

// Puts an image on the Windows clipboard in two forms, a device-independent bitmap and a PNG.
// Everything that can be prepared beforehand, the PNG bytes and its format number, is ready before
// the clipboard is opened, so a failure there leaves the old contents in place. The clipboard is
// then opened for a temporary window, emptied, and given each form through put(), which copies the
// bytes into global memory and hands that over. Failures come back as text made from the last
// Win32 error.
std::string last_error_text(std::string_view what) {
    // Read before anything else, since a later call, even one made by an allocation, could
    // overwrite the thread's error code.
    const DWORD code = GetLastError();
    std::string text(what);
    if (auto message = system_message(code); !message.empty()) {
        text += ": " + message;
    }
    return text;
}

// Moveable global memory holding `bytes`, as SetClipboardData takes it.
std::expected<OwnedGlobal, std::string> global_copy(std::span<const std::uint8_t> bytes) {
    OwnedGlobal memory(GlobalAlloc(GMEM_MOVEABLE, bytes.size()));
    if (!memory) {
        return std::unexpected(last_error_text("GlobalAlloc failed"));
    }
    void* target = GlobalLock(memory.get());
    if (!target) {
        return std::unexpected(last_error_text("GlobalLock failed"));
    }
    std::memcpy(target, bytes.data(), bytes.size());
    GlobalUnlock(memory.get());
    return memory;
}

// The clipboard must be open and already emptied by this thread. When SetClipboardData refuses,
// the memory is still ours and `memory` frees it on return.
std::expected<void, std::string> put(UINT format, std::span<const std::uint8_t> bytes) {
    auto memory = global_copy(bytes);
    if (!memory) {
        return std::unexpected(memory.error());
    }
    if (!SetClipboardData(format, memory->get())) {
        return std::unexpected(last_error_text("SetClipboardData failed"));
    }
    // The clipboard owns it now.
    memory->release();
    return {};
}

}  // namespace

std::vector<std::uint8_t> clipboard_dib(const core::RgbaImage& image) {
    BITMAPINFOHEADER header{};
    header.biSize = sizeof header;
    header.biWidth = static_cast<LONG>(image.width);
    // A positive height declares the rows bottom-up, which is why the loop below starts at the
    // image's last row.
    header.biHeight = static_cast<LONG>(image.height);
    header.biPlanes = 1;
    header.biBitCount = 32;
    header.biCompression = BI_RGB;
    const std::size_t row = std::size_t{image.width} * 4;
    header.biSizeImage = static_cast<DWORD>(row * image.height);
    // Rows of four-byte pixels are already aligned to four bytes, so no padding is needed: a 2 by
    // 2 image takes 40 + 16 = 56 bytes.
    std::vector<std::uint8_t> dib(sizeof header + row * image.height);
    std::memcpy(dib.data(), &header, sizeof header);
    std::uint8_t* out = dib.data() + sizeof header;
    for (std::uint32_t y = 0; y < image.height; ++y) {
        // With a height of 3, y = 0 reads row 2 and y = 2 reads row 0.
        const std::uint8_t* in = image.pixels.data() + std::size_t{image.height - 1 - y} * row;
        for (std::size_t x = 0; x < row; x += 4, out += 4) {
            // Red and blue change places; green and alpha keep theirs.
            out[0] = in[x + 2];
            out[1] = in[x + 1];
            out[2] = in[x];
            out[3] = in[x + 3];
        }
    }
    return dib;
}

std::expected<void, std::string> Win32Desktop::set_clipboard_image(const core::RgbaImage& image,
                                                                   core::SharedBytes png) {
    // Checked first because clipboard_dib reads as many bytes as the width and height call for.
    if (!image.valid()) {
        return std::unexpected("the image's pixels do not match its size");
    }
    // Declared outside the branch because `png_bytes` is a view that may point into it until the
    // end.
    std::vector<std::uint8_t> encoded;
    if (core::is_empty(png)) {
        auto made = core::encode_png(image);
        if (!made) {
            return std::unexpected(made.error());
        }
        encoded = std::move(*made);
    }
    const std::span<const std::uint8_t> png_bytes = core::is_empty(png) ? encoded : *png;
    // Windows gives every program that registers this name the same number, which is how others
    // find the data.
    const UINT png_format = RegisterClipboardFormatW(L"PNG");
    if (!png_format) {
        return std::unexpected(last_error_text("RegisterClipboardFormatW failed"));
    }
    // A clipboard opened without a window has no owner, and SetClipboardData may then refuse.
    const OwnedWindow owner(
        CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr));
    if (!owner) {
        return std::unexpected(last_error_text("CreateWindowExW failed"));
    }
    // Declared after `owner`, so the clipboard is closed before its window is destroyed.
    const OpenClipboardScope clipboard(owner.get());
    if (!clipboard.is_open()) {
        return std::unexpected(last_error_text("OpenClipboard failed"));
    }
    // Frees the previous contents and makes `owner` the clipboard's owner, so it has to come
    // before the first put().
    if (!EmptyClipboard()) {
        return std::unexpected(last_error_text("EmptyClipboard failed"));
    }
    if (auto put_dib = put(CF_DIB, clipboard_dib(image)); !put_dib) {
        return put_dib;
    }
    // If this one fails, the error is returned but the bitmap stays on the clipboard.
    return put(png_format, png_bytes);
}

}  // namespace glimra::platform::win32
