// SPDX-License-Identifier: MIT
#include "core/save_name.hpp"

#include <algorithm>
#include <cctype>

namespace glimra::core {

// Builds time-stamped image names, recognises names of that shape and completes paths with an
// extension. The numbered form is made by inserting a counter into the plain one, so both share
// one stamp format. The recogniser spells that format out a second time, so a change to the stamp,
// the counter or the ".png" ending has to be made on both sides.
std::string proposed_file_name(std::string_view prefix, const std::tm& local) {
    char stamp[64];
    const std::size_t n = std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H-%M-%S", &local);
    return std::string(prefix) + " " + std::string(stamp, n) + ".png";
}

std::string numbered_file_name(std::string_view prefix, const std::tm& local, unsigned n) {
    std::string name = proposed_file_name(prefix, local);
    if (n > 1) {
        // The last four characters are ".png", so the counter lands just before them; n = 0 and n
        // = 1 both leave the plain name.
        name.insert(name.size() - 4, " (" + std::to_string(n) + ")");
    }
    return name;
}

bool is_numbered_file_name(std::string_view prefix, std::string_view name) {
    // prefix, " ", "YYYY-MM-DD HH-MM-SS", an optional " (n)", ".png"
    constexpr std::string_view stamp = "0000-00-00 00-00-00";
    if (!name.starts_with(prefix) || !name.ends_with(".png")) return false;
    std::string_view rest = name.substr(prefix.size());
    rest.remove_suffix(4);
    // The space and the 19 stamp characters must be there, which keeps the indexing in the loop
    // below within range.
    if (rest.size() < stamp.size() + 1 || rest[0] != ' ') return false;
    rest.remove_prefix(1);
    for (std::size_t i = 0; i < stamp.size(); ++i) {
        const bool digit = std::isdigit(static_cast<unsigned char>(rest[i])) != 0;
        // A '0' in the pattern accepts any digit and every other character must match exactly;
        // calendar ranges are not checked.
        if (stamp[i] == '0' ? !digit : rest[i] != stamp[i]) return false;
    }
    rest.remove_prefix(stamp.size());
    if (rest.empty()) return true;
    // Four characters are the space, both brackets and one digit; without this minimum " ()" would
    // pass, because all_of is true for an empty range.
    if (rest.size() < 4 || !rest.starts_with(" (") || !rest.ends_with(")")) return false;
    const std::string_view number = rest.substr(2, rest.size() - 3);
    return std::all_of(number.begin(), number.end(),
                       [](char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; });
}

std::string with_extension(std::string_view path, std::string_view extension) {
    const std::string suffix = "." + std::string(extension);
    const auto same_letter = [](char a, char b) {
        return std::tolower(static_cast<unsigned char>(a)) ==
               std::tolower(static_cast<unsigned char>(b));
    };
    // The name alone must be longer than the suffix: ".png" is a hidden file without one.
    const std::string_view name = path.substr(path.find_last_of('/') + 1);
    // The size test comes first so that the iterator arithmetic stays inside the name. With "png",
    // "a.PNG" is kept and "a.jpg" becomes "a.jpg.png".
    if (name.size() > suffix.size() &&
        std::equal(suffix.begin(), suffix.end(), name.end() - suffix.size(), same_letter)) {
        return std::string(path);
    }
    return std::string(path) + suffix;
}

}  // namespace glimra::core
