#include "core/save_name.hpp"

#include <algorithm>
#include <cctype>

namespace glimra::core {

std::string proposed_file_name(std::string_view prefix, const std::tm& local) {
    char stamp[64];
    const std::size_t n = std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H-%M-%S", &local);
    return std::string(prefix) + " " + std::string(stamp, n) + ".png";
}

std::string with_extension(std::string_view path, std::string_view extension) {
    const std::string suffix = "." + std::string(extension);
    const auto same_letter = [](char a, char b) {
        return std::tolower(static_cast<unsigned char>(a)) ==
               std::tolower(static_cast<unsigned char>(b));
    };
    // The name alone must be longer than the suffix: ".png" is a hidden file without one.
    const std::string_view name = path.substr(path.find_last_of('/') + 1);
    if (name.size() > suffix.size() &&
        std::equal(suffix.begin(), suffix.end(), name.end() - suffix.size(), same_letter)) {
        return std::string(path);
    }
    return std::string(path) + suffix;
}

}  // namespace glimra::core
