// SPDX-License-Identifier: MIT
#pragma once
// Clipboard, known folders and starting Explorer or Notepad for a path.
#include <windows.h>

#include <string>
#include <string_view>

#include "platform/platform.hpp"

namespace glimra::platform::win32 {

class Win32Desktop final : public Desktop {
public:
    std::expected<void, std::string> set_clipboard_image(const core::RgbaImage& image,
                                                         core::SharedBytes png) override;
    std::optional<std::string> pictures_folder() override;
    std::optional<std::string> profile_folder() override;
    std::optional<std::string> local_app_data_folder() override;
    std::string temp_folder() override;
    void open_path(const std::string& path, OpenAs kind) override;
    // Windows shows notifications through a tray icon, which the shell owns: nothing here.
    void notify(const std::string& summary, const std::string& body) override;
};

// The clipboard's device-independent bitmap of `image`: a 40-byte BITMAPINFOHEADER, then 32-bit
// BGRA rows bottom-up, as readers of CF_DIB expect.
std::vector<std::uint8_t> clipboard_dib(const core::RgbaImage& image);

// `program` and one argument as a command line that CommandLineToArgvW (and the C runtime)
// splits back into exactly those two.
std::wstring command_line(std::wstring_view program, std::wstring_view argument);

}  // namespace glimra::platform::win32
