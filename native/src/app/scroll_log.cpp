// SPDX-License-Identifier: MIT
#include "app/scroll_log.hpp"

#include <filesystem>
#include <system_error>

#include "core/scroll_log_lines.hpp"
#include "platform/replace_file.hpp"

namespace glimra::app {

namespace {

constexpr const char* log_name = "scroll-log.txt";

std::filesystem::path log_folder(platform::Desktop& desktop) {
    std::string base = desktop.local_app_data_folder().value_or("");
    if (base.empty()) {
        base = desktop.temp_folder();
    }
    return std::filesystem::path(base) / "Glimra";
}

}  // namespace

std::string scroll_log_path(platform::Desktop& desktop) {
    const std::filesystem::path folder = log_folder(desktop);
    std::error_code ignored;
    std::filesystem::create_directories(folder, ignored);
    return (folder / log_name).string();
}

void write_scroll_log(platform::Desktop& desktop, std::span<const std::string> lines) {
    const std::string text = core::join_log(lines);
    // Replaced, never written through: a link planted at the log's name must not lead the
    // log into another of the user's files, nor may others read where the user scrolled.
    (void)platform::replace_private_file(
        log_folder(desktop).string(), log_name,
        std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

}  // namespace glimra::app
