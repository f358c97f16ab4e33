#include "app/scroll_log.hpp"

#include <filesystem>
#include <system_error>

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

}  // namespace glimra::app
