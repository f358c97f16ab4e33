// SPDX-License-Identifier: MIT
#include "app/scroll_log.hpp"

#include <filesystem>
#include <fstream>
#include <system_error>

#include "core/scroll_log_lines.hpp"

namespace glimra::app {

std::string scroll_log_path(platform::Desktop& desktop) {
    std::string base = desktop.local_app_data_folder().value_or("");
    if (base.empty()) {
        base = desktop.temp_folder();
    }
    const std::filesystem::path folder = std::filesystem::path(base) / "Glimra";
    std::error_code ignored;
    std::filesystem::create_directories(folder, ignored);
    return (folder / "scroll-log.txt").string();
}

void write_scroll_log(platform::Desktop& desktop, std::span<const std::string> lines) {
    const std::string text = core::join_log(lines);
    std::ofstream file(scroll_log_path(desktop), std::ios::binary | std::ios::trunc);
    file.write(text.data(), static_cast<std::streamsize>(text.size()));
}

}  // namespace glimra::app
