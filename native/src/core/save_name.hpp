// SPDX-License-Identifier: MIT
#pragma once
// Proposed file names for saved images, and names of the files handed to other programs.
#include <ctime>
#include <string>
#include <string_view>

namespace glimra::core {

inline constexpr std::string_view region_prefix = "Glimra";
inline constexpr std::string_view scroll_prefix = "Glimra scroll";

// prefix + " " + "%Y-%m-%d %H-%M-%S" of `local` + ".png"
std::string proposed_file_name(std::string_view prefix, const std::tm& local);

// The name of the n-th try at a new file of ours: n = 1 is proposed_file_name, later tries add
// " (n)" before ".png".
std::string numbered_file_name(std::string_view prefix, const std::tm& local, unsigned n);

// Whether a file name (no folder) is one that numbered_file_name makes with `prefix`, so a
// folder of ours can be cleared of them and of nothing else.
bool is_numbered_file_name(std::string_view prefix, std::string_view name);

// `path` ending in "." + `extension` (any letter case counts), adding it when it does not.
std::string with_extension(std::string_view path, std::string_view extension);

}  // namespace glimra::core
