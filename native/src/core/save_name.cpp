#include "core/save_name.hpp"

namespace glimra::core {

std::string proposed_file_name(std::string_view prefix, const std::tm& local) {
    char stamp[64];
    const std::size_t n = std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H-%M-%S", &local);
    return std::string(prefix) + " " + std::string(stamp, n) + ".png";
}

}  // namespace glimra::core
