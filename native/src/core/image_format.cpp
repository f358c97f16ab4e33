// SPDX-License-Identifier: MIT
#include "core/image_format.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <optional>
#include <utility>

namespace glimra::core {

namespace {

constexpr std::array<std::pair<std::string_view, ImageFormat>, 4> extensions{{
    {".png", ImageFormat::Png},
    {".jpg", ImageFormat::Jpeg},
    {".jpeg", ImageFormat::Jpeg},
    {".webp", ImageFormat::Webp},
}};

std::optional<ImageFormat> named_format(std::string_view path) {
    // The name alone must be longer than the suffix: ".png" is a hidden file without one.
    const std::string_view name = path.substr(path.find_last_of('/') + 1);
    const auto same_letter = [](char a, char b) {
        return std::tolower(static_cast<unsigned char>(a)) ==
               std::tolower(static_cast<unsigned char>(b));
    };
    for (const auto& [suffix, format] : extensions) {
        if (name.size() > suffix.size() &&
            std::equal(suffix.begin(), suffix.end(), name.end() - suffix.size(), same_letter)) {
            return format;
        }
    }
    return std::nullopt;
}

}  // namespace

ImageFormat format_for_name(std::string_view path) {
    return named_format(path).value_or(ImageFormat::Png);
}

std::string with_image_extension(std::string_view path) {
    if (named_format(path)) return std::string(path);
    return std::string(path) + ".png";
}

std::string_view extension_of(ImageFormat format) {
    switch (format) {
        case ImageFormat::Jpeg:
            return "jpg";
        case ImageFormat::Webp:
            return "webp";
        case ImageFormat::Png:
            break;
    }
    return "png";
}

}  // namespace glimra::core
