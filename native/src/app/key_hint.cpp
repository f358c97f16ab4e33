// SPDX-License-Identifier: MIT
#include "app/key_hint.hpp"

#include <filesystem>
#include <fstream>
#include <system_error>

namespace glimra::app {

// Decides whether the key hint is due by looking for a flag file and creating it if it is absent.
bool take_key_hint(platform::Desktop& desktop) {
    const auto base = desktop.local_app_data_folder();
    if (!base || base->empty()) {
        return false;
    }
    const std::filesystem::path folder = std::filesystem::path(*base) / "Glimra";
    const std::filesystem::path flag = folder / "key-hint-shown";
    std::error_code error;
    // An error while looking counts like an existing flag, so the hint is left out when in doubt.
    if (std::filesystem::exists(flag, error) || error) {
        return false;
    }
    std::filesystem::create_directories(folder, error);
    std::ofstream file(flag, std::ios::binary);
    // close() also sets the fail bit if the file never opened, so the one test below covers both
    // opening and closing.
    file.close();
    return !file.fail();
}

}  // namespace glimra::app
