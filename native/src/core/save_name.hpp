#pragma once
// Proposed file names for saved images.
#include <ctime>
#include <string>
#include <string_view>

namespace glimra::core {

inline constexpr std::string_view region_prefix = "Glimra";
inline constexpr std::string_view scroll_prefix = "Glimra scroll";

// prefix + " " + "%Y-%m-%d %H-%M-%S" of `local` + ".png"
std::string proposed_file_name(std::string_view prefix, const std::tm& local);

// `path` ending in "." + `extension` (any letter case counts), adding it when it does not.
std::string with_extension(std::string_view path, std::string_view extension);

}  // namespace glimra::core
